import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  accountsText,
  addedTexts,
  confirmText,
  contactsSummary,
  counted,
  exportSummary,
  postedText,
  reviewFigures
} from '../src/lib/imports/wave.js';

const longDate = (d) => `<${d}>`;

function preview(overrides = {}) {
  return {
    plan: { path: 'w.zip', accounts: [], deactivateUnused: false, includeTransactions: true },
    notes: [],
    firstDate: '2024-01-05',
    lastDate: '2024-02-10',
    newTransactions: 0,
    alreadyImported: 0,
    newVendors: [],
    existingVendors: 0,
    newCustomers: [],
    existingCustomers: 0,
    vendorBalances: [],
    customerBalances: [],
    otherEntries: 0,
    ...overrides
  };
}

test('counted phrases take the singular only for one', () => {
  assert.equal(counted(1, 'entry', 'entries'), '1 entry');
  assert.equal(counted(0, 'entry', 'entries'), '0 entries');
  assert.equal(counted(2, 'entry', 'entries'), '2 entries');
});

test('import is allowed once every new account has a type and something is new', () => {
  const chart = [{ id: 13, number: '2100' }];
  const untyped = preview({
    newTransactions: 3,
    plan: { ...preview().plan, accounts: [{ existingId: null, accountType: '' }] }
  });
  assert.equal(reviewFigures(untyped, chart).canImport, false);
  assert.equal(reviewFigures(untyped, chart).salesTaxId, 13);
  const nothing = preview();
  assert.equal(reviewFigures(nothing, chart).nothingNew, true);
  assert.equal(reviewFigures(nothing, chart).canImport, false);
  nothing.plan.includeTransactions = false;
  assert.equal(reviewFigures(nothing, chart).canImport, true);
});

test('texts of the review and the result', () => {
  assert.equal(
    exportSummary(preview({ newTransactions: 6, alreadyImported: 1 }), longDate),
    '6 transactions to bring in, <2024-01-05> to <2024-02-10>. 1 transaction was imported before and will be left as they are.'
  );
  assert.equal(
    contactsSummary(preview({ newVendors: ['A'], existingCustomers: 2 })),
    '1 new vendor and 0 new customers; 2 already on file will be left as they are. '
  );
  assert.equal(confirmText(preview({ newTransactions: 1 })), 'Bring 1 transaction from Wave into these books?');
  assert.equal(
    postedText({ entriesPosted: 0, entriesSkipped: 4, firstDate: 'a', lastDate: 'b' }, longDate),
    '0 transactions posted; 4 already imported were left as they are.'
  );
  assert.equal(postedText({ entriesPosted: 0, entriesSkipped: 0 }, longDate), 'No transactions were brought in.');
  assert.equal(
    accountsText({ accountsCreated: 1, accountsMatched: 5, accountsDeactivated: 1 }),
    '1 new account; 5 matched to accounts already in your chart; 1 unused starter account marked inactive.'
  );
  assert.deepEqual(addedTexts({ vendorsCreated: 2, customersCreated: 0, billsCreated: 1, invoicesCreated: 0 }), [
    '2 vendors added.',
    '1 unpaid bill set up in Payables.'
  ]);
});
