// The Wave import screen's commands and the texts and figures it derives from a preview.
import { invoke } from '../bridge.js';

export const waveApi = {
  preview: (path) => invoke('wave_preview', { path }),
  importPlan: (plan) => invoke('wave_import', { plan })
};

// "1 transaction", "0 transactions": the singular only for exactly one.
export function counted(n, singular, plural) {
  return `${n} ${n === 1 ? singular : plural}`;
}

export function withTransactions(plan) {
  return plan?.includeTransactions !== false;
}

// What the review shows and allows for a preview, given the chart it was read with.
export function reviewFigures(preview, chart) {
  const plan = preview?.plan;
  if (!plan) return null;
  const untyped = plan.accounts.filter((row) => row.existingId == null && !row.accountType).length;
  const nothingNew =
    preview.newTransactions === 0 && preview.newVendors.length === 0 && preview.newCustomers.length === 0;
  const included = withTransactions(plan);
  return {
    untyped,
    nothingNew,
    withTransactions: included,
    salesTaxId: chart.find((account) => account.number === '2100')?.id ?? null,
    canImport: untyped === 0 && (!included || !nothingNew)
  };
}

export function exportSummary(preview, longDate) {
  let text = `${counted(preview.newTransactions, 'transaction', 'transactions')} to bring in`;
  if (preview.firstDate && preview.lastDate)
    text += `, ${longDate(preview.firstDate)} to ${longDate(preview.lastDate)}`;
  text += '. ';
  if (preview.alreadyImported > 0)
    text += `${counted(preview.alreadyImported, 'transaction was', 'transactions were')} imported before and will be left as they are.`;
  return text;
}

export function otherEntriesWarning(count) {
  return `These books already have ${counted(count, 'entry', 'entries')} that didn't come from Wave. If any are for the same dates as the Wave transactions, they'll be counted twice.`;
}

export function contactsSummary(preview) {
  const existing = preview.existingVendors + preview.existingCustomers;
  return (
    `${counted(preview.newVendors.length, 'new vendor', 'new vendors')} and ${counted(preview.newCustomers.length, 'new customer', 'new customers')}` +
    (existing > 0 ? `; ${existing} already on file will be left as they are` : '') +
    '. '
  );
}

export function showsContacts(preview) {
  return (
    preview.newVendors.length > 0 ||
    preview.newCustomers.length > 0 ||
    preview.existingVendors > 0 ||
    preview.existingCustomers > 0
  );
}

// The customer balances worth an invoice: what customers still owe.
export function owedByCustomers(preview) {
  return preview.customerBalances.filter((balance) => balance.amountCents > 0);
}

export function unpaidText(preview, longDate) {
  const date = preview.lastDate ? longDate(preview.lastDate) : 'the last transaction';
  return `Each becomes an opening balance in Payables or Receivables, dated ${date}, so you can record the payment when it comes. The amounts are already in the transactions, so they aren't counted twice.`;
}

export function confirmText(preview) {
  const n = preview.newTransactions;
  return withTransactions(preview.plan)
    ? `Bring ${n} transaction${n === 1 ? '' : 's'} from Wave into these books?`
    : 'Bring the accounts, vendors and customers from Wave into these books, without any transactions?';
}

export function postedText(result, longDate) {
  if (!(result.entriesPosted > 0 || result.entriesSkipped > 0)) return 'No transactions were brought in.';
  let text = `${counted(result.entriesPosted, 'transaction', 'transactions')} posted`;
  if (result.entriesPosted > 0 && result.firstDate && result.lastDate)
    text += `, ${longDate(result.firstDate)} to ${longDate(result.lastDate)}`;
  if (result.entriesSkipped > 0) text += `; ${result.entriesSkipped} already imported were left as they are`;
  return `${text}.`;
}

export function accountsText(result) {
  const deactivated =
    result.accountsDeactivated > 0
      ? `; ${counted(result.accountsDeactivated, 'unused starter account', 'unused starter accounts')} marked inactive`
      : '';
  return `${counted(result.accountsCreated, 'new account', 'new accounts')}; ${result.accountsMatched} matched to accounts already in your chart${deactivated}.`;
}

// The further result lines, each shown only when its count is above 0.
export function addedTexts(result) {
  return [
    [result.vendorsCreated, 'vendor', 'vendors', 'added.'],
    [result.customersCreated, 'customer', 'customers', 'added.'],
    [result.billsCreated, 'unpaid bill', 'unpaid bills', 'set up in Payables.'],
    [result.invoicesCreated, 'unpaid invoice', 'unpaid invoices', 'set up in Receivables.']
  ]
    .filter(([n]) => n > 0)
    .map(([n, singular, plural, tail]) => `${counted(n, singular, plural)} ${tail}`);
}
