// Figures of the pages where money is applied: payments received, credits used, what a
// customer owes, and the invoice list's totals and filters.
import { centsToInput, formatMoney, parseMoney } from '../money.js';
import { isOverdue } from './labels.js';

// The amounts a credit pays, filled in the order given, each the smaller of what the
// invoice still owes and what is left of the credit.
export function oldestFirst(openAmounts, creditCents) {
  let left = Math.max(0, creditCents);
  return openAmounts.map((open) => {
    const used = Math.max(0, Math.min(open, left));
    left -= used;
    return used;
  });
}

// An amount field's text from cents: blank for nothing.
export const amountField = (cents) => (cents > 0 ? centsToInput(cents) : '');

// The sum of amount fields, unreadable ones counted as 0.
export function fieldsTotal(texts) {
  return texts.reduce((sum, text) => sum + (parseMoney(text) ?? 0), 0);
}

// What the customer page says the customer owes: invoice balances less credit-note balances
// and the payments not yet applied (refunds aside).
export function customerOwes(documents, payments) {
  const invoices = documents.filter((d) => !d.isCredit).reduce((sum, d) => sum + d.balanceCents, 0);
  const credits =
    documents.filter((d) => d.isCredit).reduce((sum, d) => sum + d.balanceCents, 0) +
    payments.filter((p) => !p.isRefund && p.status !== 'voided').reduce((sum, p) => sum + p.unappliedCents, 0);
  return { invoices, credits, owes: invoices - credits };
}

// The three figures above the invoice list.
export function listFigures(documents, now) {
  let owed = 0;
  let overdue = 0;
  let drafts = 0;
  for (const d of documents) {
    owed += d.isCredit ? -d.balanceCents : d.balanceCents;
    if (isOverdue(d, now)) overdue += d.balanceCents;
    if (d.status === 'draft') drafts += 1;
  }
  return { owed, overdue, drafts };
}

export const listFilters = [
  { key: 'unpaid', label: 'Unpaid', keeps: (d) => d.balanceCents !== 0 },
  { key: 'drafts', label: 'Drafts', keeps: (d) => d.status === 'draft' },
  { key: 'paid', label: 'Paid', keeps: (d) => d.status === 'posted' && d.balanceCents === 0 },
  { key: 'all', label: 'All', keeps: () => true }
];

// The filter chosen when the list is first read: Drafts when there are drafts and nothing is owed.
export function firstFilter(documents, now) {
  const { owed, drafts } = listFigures(documents, now);
  return drafts > 0 && owed === 0 ? 'drafts' : 'unpaid';
}

// The rows of a filter; Unpaid by due date, earliest first, the others in the list's order.
export function filteredRows(documents, key) {
  const filter = listFilters.find((f) => f.key === key) ?? listFilters[0];
  const rows = documents.filter(filter.keeps);
  if (key === 'unpaid')
    return rows
      .map((d, i) => [d, i])
      .sort(byDue)
      .map(([d]) => d);
  return rows;
}

function byDue([a, i], [b, j]) {
  if (a.dueDate !== b.dueDate) return a.dueDate < b.dueDate ? -1 : 1;
  return i - j;
}

// Does any document still have something to pay through its link?
export const hasOpenLink = (documents) => documents.some((d) => d.stripeLinkUrl && d.balanceCents > 0);

// "Recorded 2 Stripe payments totalling $150.00."
export function syncedText(result) {
  const n = result.recorded;
  return `Recorded ${n} Stripe payment${n === 1 ? '' : 's'} totalling ${formatMoney(result.totalCents)}.`;
}
