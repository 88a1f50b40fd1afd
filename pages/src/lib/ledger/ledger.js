// Shared pieces of the general ledger's screens: the reconciliation calls, the account
// pickers' groups and the debit/credit hints of the entry form.
import { invoke } from '../bridge.js';
import { accountTypeLabels, accountTypes } from '../labels.js';

export const reconcileApi = {
  accounts: () => invoke('reconcilable_accounts'),
  history: (accountId) => invoke('reconciliation_history', { accountId }),
  get: (id) => invoke('get_reconciliation', { id }),
  start: (accountId, statement) => invoke('start_reconciliation', { accountId, statement }),
  updateStatement: (id, statement) => invoke('update_reconciliation_statement', { id, statement }),
  setCleared: (id, lineIds, cleared) => invoke('set_reconciliation_cleared', { id, lineIds, cleared }),
  addAdjustment: (id, input) => invoke('add_reconciliation_adjustment', { id, input }),
  finish: (id) => invoke('finish_reconciliation', { id }),
  delete: (id) => invoke('delete_reconciliation', { id }),
  undo: (id) => invoke('undo_reconciliation', { id })
};

// Money in and money out as the statement of an account of this type names them.
export function statementColumns(type) {
  return type === 'asset' ? { up: 'Deposits', down: 'Withdrawals' } : { up: 'Charges', down: 'Payments' };
}

// Accounts under one group per type, in the order of the list, empty groups left out.
export function accountGroups(accounts) {
  return accountTypes
    .map((type) => ({ type, label: accountTypeLabels[type], accounts: accounts.filter((a) => a.type === type) }))
    .filter((group) => group.accounts.length > 0);
}

const debitIncreases = new Set(['asset', 'cost_of_sales', 'expense']);

// What a debit and a credit do to an account, said in the user's words.
export function sideHints(account) {
  if (!account) return { debit: '', credit: '' };
  const name = account.name;
  if (account.type === 'liability') return { debit: `pays down ${name}`, credit: `you owe more on ${name}` };
  const adds = `adds to ${name}`;
  const takes = `takes from ${name}`;
  return debitIncreases.has(account.type) ? { debit: adds, credit: takes } : { debit: takes, credit: adds };
}

// An amount loaded into an input: two decimals, blank for zero.
export function amountInput(cents) {
  const n = Number(cents) || 0;
  if (n === 0) return '';
  const abs = Math.abs(n);
  const text = `${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
  return n < 0 ? `-${text}` : text;
}
