import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  accountsResultText,
  balanceText,
  chartGroups,
  chosenFiles,
  confirmText,
  entriesWarning,
  fileName,
  planFigures,
  vendorsSummary
} from '../src/lib/imports/quickbooks.js';
import { longDate } from '../src/lib/dates.js';
import { formatMoney } from '../src/lib/money.js';

const plan = (over = {}) => ({
  cutOffDate: '2024-12-31',
  accounts: [{ qbName: 'A', existingId: 5, accountType: '' }],
  openingLines: [
    { qbName: 'A', debitCents: 500, creditCents: 0 },
    { qbName: 'B', debitCents: 0, creditCents: 500 }
  ],
  vendors: [],
  bills: [{ amountCents: 700 }, { amountCents: -200 }],
  employees: [],
  ...over
});

test('a plan can be imported only when typed, balanced, dated and not yet imported', () => {
  const figures = planFigures({ plan: plan(), alreadyImported: false });
  assert.deepEqual(figures, {
    debits: 500,
    credits: 500,
    billsTotal: 500,
    untyped: 0,
    withBalances: true,
    canImport: true
  });
  const cases = [
    [{ plan: plan({ cutOffDate: '' }), alreadyImported: false }, false],
    [{ plan: plan({ accounts: [{ existingId: null, accountType: '' }] }), alreadyImported: false }, false],
    [{ plan: plan({ openingLines: [{ debitCents: 1, creditCents: 0 }] }), alreadyImported: false }, false],
    [{ plan: plan(), alreadyImported: true }, false],
    [{ plan: plan({ cutOffDate: null, openingLines: [], bills: [] }), alreadyImported: false }, true]
  ];
  for (const [preview, can] of cases) assert.equal(planFigures(preview).canImport, can, JSON.stringify(preview));
  assert.equal(planFigures(null), null);
});

test('the texts of the screen', () => {
  assert.equal(fileName('/home/me/Trial Balance.xlsx'), 'Trial Balance.xlsx');
  assert.equal(fileName('C:\\Users\\me\\Bills.csv'), 'Bills.csv');
  assert.deepEqual(chosenFiles({ vendors: '/v.csv', employees: undefined }), { vendors: '/v.csv' });
  assert.equal(balanceText(123456, formatMoney), '$1,234.56 Dr');
  assert.equal(balanceText(-5000, formatMoney), '$50.00 Cr');
  assert.equal(balanceText(0, formatMoney), '');
  assert.match(entriesWarning(1), /already have 1 journal entry\. /);
  assert.match(entriesWarning(3), /already have 3 journal entries\. /);
  assert.equal(
    confirmText({ cutOffDate: '2025-03-31' }, true, longDate),
    'Import into the books with opening balances as of March 31, 2025? Opening balances can only be imported once.'
  );
  assert.equal(confirmText({}, false, longDate), 'Import these lists into the books?');
  assert.equal(
    accountsResultText({ accountsCreated: 2, accountsMatched: 3, accountsDeactivated: 0 }),
    '2 new account(s); 3 matched to accounts already in your chart.'
  );
  assert.equal(
    accountsResultText({ accountsCreated: 0, accountsMatched: 1, accountsDeactivated: 4 }),
    '0 new account(s); 1 matched to accounts already in your chart; 4 unused starter account(s) marked inactive.'
  );
  assert.equal(vendorsSummary(2, 0), '2 new vendor(s). ');
  assert.equal(vendorsSummary(0, 3), '0 new vendor(s); 3 already on file will be left as they are. ');
  assert.deepEqual(
    chartGroups([
      { id: 1, type: 'expense' },
      { id: 2, type: 'asset' }
    ]).map((g) => [g.label, g.accounts.map((a) => a.id)]),
    [
      ['Assets', [2]],
      ['Expenses', [1]]
    ]
  );
});
