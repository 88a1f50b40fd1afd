// The Wave import screen against the host's real commands: an accounting.csv with its vendors
// and customers beside it chosen through a scripted dialog, the review with its two cards, a
// row given a type, the sales-tax hint, an import confirmed with "Yes", and a second reading
// of the same export that has nothing new.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { browserSuite, expectRedText, openCompany, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

const header =
  'Transaction ID,Transaction Date,Transaction Description,Transaction Line Description,' +
  'Debit Amount (Two Column Approach),Credit Amount (Two Column Approach),Customer,Vendor,' +
  'Transaction Date Added,Account Group,Account Type,Account Name,Account ID';
const cash = 'Cash and Bank';
const tax = 'Sales Tax on Sales and Purchases';
const rows = [
  ['T1', '2024-01-05', 'Owner investment', '', '5000.00', '', '', '', 'Asset', cash, 'Chequing', '1001'],
  ['T1', '2024-01-05', '', '', '', '5000.00', '', '', 'Equity', 'Business Owner Contribution', 'Owner Investment', ''],
  [
    'T2',
    '2024-01-10',
    'Invoice 1',
    '',
    '1130.00',
    '',
    'Élan Ltée',
    '',
    'Asset',
    'System Receivable Invoice',
    'Accounts Receivable',
    ''
  ],
  ['T2', '2024-01-10', '', '', '', '1000.00', 'Élan Ltée', '', 'Income', 'Income', 'Design Income', '4010'],
  ['T2', '2024-01-10', '', '', '', '130.00', 'Élan Ltée', '', 'Liability', tax, 'HST', ''],
  [
    'T3',
    '2024-01-15',
    'Bill 77',
    '',
    '200.00',
    '',
    '',
    'Granite Hardware',
    'Expense',
    'Operating Expense',
    'Office Supplies',
    ''
  ],
  ['T3', '2024-01-15', '', '', '26.00', '', '', 'Granite Hardware', 'Liability', tax, 'HST', ''],
  [
    'T3',
    '2024-01-15',
    '',
    '',
    '',
    '226.00',
    '',
    'Granite Hardware',
    'Liability',
    'System Payable Bill',
    'Accounts Payable',
    ''
  ],
  ['T4', '2024-01-25', 'Mystery', '', '1.00', '', '', '', 'Asset', cash, 'Chequing', '1001'],
  ['T4', '2024-01-25', '', '', '', '1.00', '', '', 'Other', '', 'Mystery Account', '']
];

function writeExport(home) {
  const lines = rows.map((r) => [...r.slice(0, 8), '2025-01-01 10:00:00', ...r.slice(8)].join(','));
  const file = path.join(home, 'accounting.csv');
  writeFileSync(file, '\uFEFF' + [header, ...lines].join('\r\n') + '\r\n');
  writeFileSync(path.join(home, 'vendors.csv'), 'vendor_name,city\nGranite Hardware,Halifax\n');
  writeFileSync(path.join(home, 'customers.csv'), 'customer_name,email\nÉlan Ltée,hi@elan.example\n');
  return file;
}

function dialogs(file, answers) {
  return {
    'plugin:dialog|open': () => ({ ok: file }),
    'plugin:dialog|message': () => ({ ok: answers.shift() ?? 'Yes' })
  };
}

test('an export is read, reviewed through every state, imported, and read again', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Northwind Trading', { modules: ['sales_tax', 'purchases', 'sales'] });
    const file = writeExport(host.home);
    const answers = ['Cancel', 'Yes'];
    const calls = await scriptCommands(page, dialogs(file, answers));
    await page.goto(`${host.url}/settings/import/wave`);
    await page.getByRole('heading', { name: 'Move from Wave' }).waitFor();
    assert.equal(await page.getByRole('link', { name: 'Wave', exact: true }).getAttribute('aria-current'), 'page');
    assert.equal(
      await page.getByRole('link', { name: 'More about importing from Wave' }).getAttribute('href'),
      '/help/setting-up-a-company'
    );
    const read = page.getByRole('button', { name: 'Read export' });
    assert.ok(await read.isDisabled());

    await page.getByRole('button', { name: 'Choose file…' }).click();
    const chosen = page.getByText('accounting.csv', { exact: true });
    await chosen.waitFor();
    assert.equal(await chosen.getAttribute('title'), file);
    const open = calls.find((c) => c.cmd === 'plugin:dialog|open').args.options;
    assert.equal(open.title, 'Choose the Wave export');
    assert.deepEqual(open.filters, [{ name: 'Wave export (.zip or accounting.csv)', extensions: ['zip', 'csv'] }]);
    assert.ok(await read.isEnabled());
    await screenshot(page, 'wave-file.png');

    await read.click();
    await page.getByRole('heading', { name: 'What to bring in' }).waitFor();
    await page.getByText('4 transactions to bring in, January 5, 2024 to January 25, 2024.').waitFor();
    await page.getByText('HST is split three ways', { exact: false }).waitFor();
    await page.getByText('1 new vendor and 1 new customer.').waitFor();
    await page.getByRole('heading', { name: 'Still unpaid at the end of the export' }).waitFor();
    await page
      .getByText('Each becomes an opening balance in Payables or Receivables, dated January 25, 2024,', {
        exact: false
      })
      .waitFor();
    await page.getByRole('row', { name: /Granite Hardware You owe them \$226\.00/ }).waitFor();
    await page.getByRole('row', { name: /Élan Ltée Owes you \$1,130\.00/ }).waitFor();

    // The untyped row keeps "Import" disabled until it has a type.
    await expectRedText(page, 'Choose a type for 1 account.');
    const importButton = page.getByRole('button', { name: 'Import', exact: true });
    assert.ok(await importButton.isDisabled());
    await page.getByLabel('Type for Mystery Account').selectOption('expense');
    assert.ok(await importButton.isEnabled());
    const accounts = (await host.invoke('list_accounts')).ok;
    const byNumber = (n) => String(accounts.find((a) => a.number === n).id);
    const mystery = page.getByLabel('Where Mystery Account goes');
    await mystery.selectOption(byNumber('6190'));
    assert.equal(await page.getByLabel('Type for Mystery Account').count(), 0);
    await mystery.selectOption('new');
    assert.equal(await page.getByLabel('Type for Mystery Account').inputValue(), 'expense');

    // The sales-tax hint stands only while HST goes to 2100.
    const hint = page.getByText('Split: sales to 2100, purchases to 2110, payments to the CRA to 2120.');
    await hint.waitFor();
    await page.getByLabel('Where HST goes').selectOption(byNumber('2110'));
    assert.equal(await hint.count(), 0);
    await page.getByLabel('Where HST goes').selectOption(byNumber('2100'));
    await hint.waitFor();

    await page.getByRole('button', { name: 'Show' }).click();
    await page.locator('ul.contacts').getByText('Granite Hardware').waitFor();
    await screenshot(page, 'wave-review.png');

    // Only accounts, vendors and customers: the transaction parts go, the small print comes.
    await page.getByRole('radio', { name: /Only accounts, vendors and customers/ }).click();
    assert.equal(await page.getByRole('heading', { name: "What's in the export" }).count(), 0);
    assert.equal(await page.getByRole('heading', { name: 'Still unpaid at the end of the export' }).count(), 0);
    assert.equal(await page.getByRole('columnheader', { name: 'Balance' }).count(), 0);
    await page.getByText("Wave's export lists only the accounts that have transactions", { exact: false }).waitFor();
    await screenshot(page, 'wave-accounts-only.png');
    await page.getByRole('radio', { name: /^Everything/ }).click();
    await page.getByRole('heading', { name: "What's in the export" }).waitFor();

    // "Cancel" sends nothing; "Yes" imports.
    await importButton.click();
    await page.waitForTimeout(200);
    assert.ok(!calls.some((c) => c.cmd === 'wave_import'));
    await importButton.click();
    await page.getByRole('heading', { name: 'Imported from Wave' }).waitFor();
    const asked = calls.filter((c) => c.cmd === 'plugin:dialog|message').map((c) => c.args.message);
    assert.deepEqual(asked, [
      'Bring 4 transactions from Wave into these books?',
      'Bring 4 transactions from Wave into these books?'
    ]);
    const sent = calls.find((c) => c.cmd === 'wave_import').args.plan;
    assert.equal(sent.accounts.find((r) => r.waveName === 'Mystery Account').accountType, 'expense');
    const result = page.locator('ul.result');
    await result.getByText('4 transactions posted, January 5, 2024 to January 25, 2024.').waitFor();
    await result
      .getByText(
        /^3 new accounts; 5 matched to accounts already in your chart; \d+ unused starter accounts? marked inactive\.$/
      )
      .waitFor();
    await result.getByText('1 vendor added.').waitFor();
    await result.getByText('1 customer added.').waitFor();
    await result.getByText('1 unpaid bill set up in Payables.').waitFor();
    await result.getByText('1 unpaid invoice set up in Receivables.').waitFor();
    assert.equal(
      await page.locator('p.links').getByRole('link', { name: 'Balance Sheet' }).getAttribute('href'),
      '/reports/balance-sheet'
    );
    assert.equal(
      await page.locator('p.links').getByRole('link', { name: 'General Journal' }).getAttribute('href'),
      '/journal'
    );
    await screenshot(page, 'wave-result.png');

    await page.getByRole('button', { name: 'Done' }).click();
    await page.getByRole('heading', { name: 'Move from Wave' }).waitFor();
    assert.equal(await page.getByText('accounting.csv', { exact: true }).count(), 0);
    assert.ok(await read.isDisabled());

    // The same export again: nothing new, so only "Only accounts…" can import.
    await page.getByRole('button', { name: 'Choose file…' }).click();
    await read.click();
    await page.getByText('Everything in this export is already in the books.').waitFor();
    await page
      .getByText(
        '0 transactions to bring in, January 5, 2024 to January 25, 2024. 4 transactions were imported before and will be left as they are.'
      )
      .waitFor();
    await page.getByLabel('Where Mystery Account goes').selectOption(byNumber('6190'));
    assert.ok(await importButton.isDisabled());
    await page.getByRole('radio', { name: /Only accounts, vendors and customers/ }).click();
    assert.ok(await importButton.isEnabled());
    await screenshot(page, 'wave-nothing-new.png');

    // Back keeps the chosen file.
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await page.getByText('accounting.csv', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Change…' }).waitFor();
  }));

test('a file that is no export shows its message on the file choice', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Northwind Trading', { modules: ['purchases', 'sales'] });
    const file = path.join(host.home, 'notes.txt');
    writeFileSync(file, 'hello');
    await scriptCommands(page, dialogs(file, []));
    await page.goto(`${host.url}/settings/import/wave`);
    await page.getByRole('button', { name: 'Choose file…' }).click();
    await page.getByRole('button', { name: 'Read export' }).click();
    await page
      .getByRole('alert')
      .getByText(
        'Choose the .zip that Wave\'s "Export all transactions as CSV" downloads, or the accounting.csv inside it.'
      )
      .waitFor();
    await page.getByRole('heading', { name: 'Move from Wave' }).waitFor();
    await page.getByRole('button', { name: 'Remove' }).click();
    assert.ok(await page.getByRole('button', { name: 'Read export' }).isDisabled());
    await screenshot(page, 'wave-error.png');
  }));
