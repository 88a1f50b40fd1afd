// The pure rules of the general ledger's screens.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { accountGroups, amountInput, sideHints, statementColumns } from '../src/lib/ledger/ledger.js';

test('each side of a line says what it does to the account', () => {
  const cases = [
    ['asset', 'adds to X', 'takes from X'],
    ['cost_of_sales', 'adds to X', 'takes from X'],
    ['expense', 'adds to X', 'takes from X'],
    ['equity', 'takes from X', 'adds to X'],
    ['revenue', 'takes from X', 'adds to X'],
    ['liability', 'pays down X', 'you owe more on X']
  ];
  for (const [type, debit, credit] of cases) assert.deepEqual(sideHints({ name: 'X', type }), { debit, credit }, type);
  assert.deepEqual(sideHints(undefined), { debit: '', credit: '' });
});

test('loaded amounts show two decimals and zero shows blank', () => {
  assert.equal(amountInput(0), '');
  assert.equal(amountInput(150000), '1500.00');
  assert.equal(amountInput(5), '0.05');
  assert.equal(amountInput(-1250), '-12.50');
});

test('statement columns by account type, and account groups in type order', () => {
  assert.deepEqual(statementColumns('asset'), { up: 'Deposits', down: 'Withdrawals' });
  assert.deepEqual(statementColumns('liability'), { up: 'Charges', down: 'Payments' });
  const groups = accountGroups([
    { id: 1, type: 'expense' },
    { id: 2, type: 'asset' },
    { id: 3, type: 'expense' }
  ]);
  assert.deepEqual(
    groups.map((g) => [g.label, g.accounts.map((a) => a.id)]),
    [
      ['Assets', [2]],
      ['Expenses', [1, 3]]
    ]
  );
});
