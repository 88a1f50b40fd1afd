// The QuickBooks import screen's tables, commands and the figures it derives from a plan.
import { invoke } from '../bridge.js';

export const quickbooksApi = {
  preview: (files) => invoke('quickbooks_preview', { files }),
  importPlan: (plan, today) => invoke('quickbooks_import', { plan, today })
};

export const reportKinds = [
  {
    key: 'accountList',
    name: 'Account List',
    brings: 'Your chart of accounts.',
    howTo: 'Reports → search "Account List" → Export → Export to Excel.'
  },
  {
    key: 'trialBalance',
    name: 'Trial Balance',
    brings: 'Every account’s balance on the day you switch.',
    howTo:
      'Reports → "Trial Balance". Set the report period to end on the day before you start using Bexlor Accounting (usually your last fiscal year end), run it, then Export to Excel.'
  },
  {
    key: 'vendors',
    name: 'Vendor Contact List',
    brings: 'Your vendors and their contact details.',
    howTo: 'Reports → "Vendor Contact List" → Export to Excel.'
  },
  {
    key: 'unpaidBills',
    name: 'Unpaid Bills',
    brings: 'Bills you still owe, so each vendor’s balance is right.',
    howTo: 'Reports → "Unpaid Bills". Set it to the same date as the trial balance, then Export to Excel.'
  },
  {
    key: 'employees',
    name: 'Employee Details',
    brings: 'Employee names, addresses and hire dates. Pay rates and TD1 amounts are entered afterwards.',
    howTo: 'Reports → "Employee Details" (or "Employee Contact List") → Export to Excel.'
  }
];

export const payFrequencies = [
  { key: 'weekly', label: 'Weekly' },
  { key: 'biweekly', label: 'Every two weeks' },
  { key: 'semimonthly', label: 'Twice a month' },
  { key: 'monthly', label: 'Monthly' }
];

export const accountTypes = [
  { key: 'asset', label: 'Assets' },
  { key: 'liability', label: 'Liabilities' },
  { key: 'equity', label: 'Equity' },
  { key: 'revenue', label: 'Revenue' },
  { key: 'cost_of_sales', label: 'Cost of Sales' },
  { key: 'expense', label: 'Expenses' }
];

// The part of a path after its last "/" or "\".
export function fileName(path) {
  const text = String(path ?? '');
  return text.slice(Math.max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
}

// Only the chosen kinds, each with its path.
export function chosenFiles(chosen) {
  const files = {};
  for (const kind of reportKinds) if (chosen[kind.key]) files[kind.key] = chosen[kind.key];
  return files;
}

function sum(items, field) {
  return items.reduce((total, item) => total + Number(item[field] ?? 0), 0);
}

// What the review shows and allows for a plan.
export function planFigures(preview) {
  const plan = preview?.plan;
  if (!plan) return null;
  const debits = sum(plan.openingLines, 'debitCents');
  const credits = sum(plan.openingLines, 'creditCents');
  const untyped = plan.accounts.filter((row) => row.existingId == null && !row.accountType).length;
  const withBalances = plan.openingLines.length > 0 || plan.bills.length > 0;
  return {
    debits,
    credits,
    billsTotal: sum(plan.bills, 'amountCents'),
    untyped,
    withBalances,
    canImport:
      untyped === 0 && debits === credits && (!withBalances || Boolean(plan.cutOffDate)) && !preview.alreadyImported
  };
}

// The chart grouped under the type labels, for the "Goes to" choice.
export function chartGroups(chart) {
  return accountTypes
    .map((type) => ({ ...type, accounts: chart.filter((account) => account.type === type.key) }))
    .filter((group) => group.accounts.length > 0);
}

// "1,234.56 Dr", "50.00 Cr" or blank.
export function balanceText(cents, formatMoney) {
  if (!cents) return '';
  const amount = formatMoney(Math.abs(cents));
  return `${amount} ${cents > 0 ? 'Dr' : 'Cr'}`;
}

export function entriesWarning(count) {
  return `These books already have ${count} journal entr${count === 1 ? 'y' : 'ies'}. Opening balances will be added to them, so balances entered here already would be counted twice.`;
}

export function confirmText(plan, withBalances, longDate) {
  return withBalances
    ? `Import into the books with opening balances as of ${longDate(plan.cutOffDate)}? Opening balances can only be imported once.`
    : 'Import these lists into the books?';
}

export function accountsResultText(result) {
  const deactivated =
    result.accountsDeactivated > 0 ? `; ${result.accountsDeactivated} unused starter account(s) marked inactive` : '';
  return `${result.accountsCreated} new account(s); ${result.accountsMatched} matched to accounts already in your chart${deactivated}.`;
}

export function vendorsSummary(newCount, existing) {
  return `${newCount} new vendor(s)${existing > 0 ? `; ${existing} already on file will be left as they are` : ''}. `;
}
