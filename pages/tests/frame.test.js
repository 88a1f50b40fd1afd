// The pure parts of the frame: labels, the module registry's toggle rule, the sidebar's
// items, its current item and its folded list, and the chooser's badges.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { badgeColour, badgeLetters } from '../src/lib/chooser/badge.js';
import { defaultTaxCode, isOwnerManaged, percentText, taxCodeLabel } from '../src/lib/labels.js';
import { defaultOnKeys, moduleName, toggleModule } from '../src/lib/modules.js';
import { currentPath, navSections, readFolded, toggleFolded } from '../src/lib/nav.js';

const allModules = ['sales_tax', 'purchases', 'sales', 'inventory', 'invoice_scanning', 'payroll', 'held_pay'];
const labelsOf = (sections, key) => sections.find((s) => s.key === key)?.items.map((i) => i.label);

test('labels and tax texts', () => {
  assert.equal(defaultTaxCode('YT'), 'GST');
  assert.equal(defaultTaxCode(null), 'GST');
  assert.equal(defaultTaxCode('PE'), 'HST-15');
  assert.equal(defaultTaxCode('NS'), 'HST-NS');
  assert.equal(isOwnerManaged('partnership'), true);
  assert.equal(isOwnerManaged(null), false);
  assert.equal(percentText(1500), '15');
  assert.equal(taxCodeLabel({ code: 'HST-NS', rateBp: 1400 }), 'HST-NS · 14%');
  assert.equal(taxCodeLabel({ code: 'X', rateBp: 975 }), 'X · 9.75%');
});

test('module registry: defaults, names and the toggle rule', () => {
  assert.deepEqual(defaultOnKeys, ['purchases']);
  assert.equal(moduleName('held_pay'), 'Hold Pay for Employees');
  assert.equal(moduleName('unknown'), 'unknown');
  assert.deepEqual(toggleModule(allModules, 'purchases', false), ['sales_tax', 'sales', 'payroll', 'held_pay']);
  assert.deepEqual(toggleModule([], 'held_pay', true), ['payroll', 'held_pay']);
  assert.deepEqual(toggleModule(['payroll', 'held_pay'], 'payroll', false), []);
  assert.deepEqual(toggleModule(['sales', 'purchases'], 'inventory', true), ['purchases', 'sales', 'inventory']);
  assert.deepEqual(toggleModule(['sales'], 'sales', true), ['sales']);
});

test('sidebar items follow modules, structure and copy', () => {
  const bare = navSections({ modules: [], businessStructure: 'corporation' });
  assert.deepEqual(
    bare.map((s) => s.key),
    ['accounting', 'reports']
  );
  assert.deepEqual(labelsOf(bare, 'accounting'), [
    'General Journal',
    'Recurring Entries',
    'Chart of Accounts',
    'Reconcile Accounts',
    'Your Accountant'
  ]);

  const everything = navSections({ modules: allModules, businessStructure: 'corporation' });
  assert.deepEqual(
    everything.map((s) => s.key),
    ['sales', 'purchases', 'inventory', 'payroll', 'accounting', 'reports']
  );
  assert.deepEqual(labelsOf(everything, 'accounting'), [
    'General Journal',
    'Recurring Entries',
    'Chart of Accounts',
    'Reconcile Accounts',
    'Your Accountant',
    'GST/HST Returns'
  ]);
  assert.deepEqual(labelsOf(everything, 'reports'), [
    'Profit & Loss',
    'Balance Sheet',
    'Trial Balance',
    'General Ledger',
    'Payables Aging',
    'Receivables Aging',
    'Purchases by Item',
    'GIFI (for the T2)'
  ]);
  assert.deepEqual(labelsOf(everything, 'purchases'), [
    'Bills',
    'Bill Payments',
    'Vendors',
    'Owed to Owner',
    'Scan Invoice'
  ]);

  const sole = navSections({ modules: [], businessStructure: 'sole_proprietorship', accountantCopy: { madeAt: 'x' } });
  assert.ok(labelsOf(sole, 'accounting').includes("Owner's Draws"));
  assert.ok(labelsOf(sole, 'accounting').includes('Send Changes to Client'));
  assert.equal(labelsOf(sole, 'reports').at(-1), 'T2125 (self-employed)');
  assert.ok(!labelsOf(sole, 'reports').includes('GIFI (for the T2)'));
});

test('current item is the longest matching path', () => {
  const sections = navSections({ modules: allModules, businessStructure: 'corporation' });
  const cases = [
    ['/', '/'],
    ['/payables/payments/7', '/payables/payments'],
    ['/payables/bills/3', '/payables'],
    ['/journal/recurring', '/journal/recurring'],
    ['/journalish', null],
    ['/settings/backups', '/settings'],
    ['/help/backups', '/help'],
    ['/nowhere', null]
  ];
  for (const [path, want] of cases) assert.equal(currentPath(path, sections), want, path);
});

test('folded groups read from storage are validated', () => {
  assert.deepEqual(readFolded(null), []);
  assert.deepEqual(readFolded('["reports","other"]'), ['reports']);
  assert.deepEqual(readFolded('{"reports":true}'), []);
  assert.deepEqual(readFolded('not json'), []);
  assert.deepEqual(readFolded('[1,"sales",null]'), ['sales']);
  assert.deepEqual(toggleFolded(['sales'], 'reports'), ['sales', 'reports']);
  assert.deepEqual(toggleFolded(['sales', 'reports'], 'sales'), ['reports']);
});

test('chooser badges', () => {
  const cases = [
    ['Maple Street Bakery', 'MS'],
    ['acme', 'A'],
    ['& Co', 'C'],
    ['  - & !! ', '?'],
    ['', '?'],
    ['été 2 Cafés', 'É2']
  ];
  for (const [name, letters] of cases) assert.equal(badgeLetters(name), letters, name);
  assert.equal(badgeColour(6), badgeColour(0));
  assert.notEqual(badgeColour(1), badgeColour(0));
});
