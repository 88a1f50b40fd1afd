// Labels and tests that several sales screens share.
import { addDays, longDate, today } from '../dates.js';
import { accountGroups } from '../ledger/ledger.js';

const receivableNumber = '1100';

export const kindWord = (isCredit) => (isCredit ? 'credit note' : 'invoice');

// "Invoice INV-1001", "Credit note CN-1001"; without a number "Draft invoice".
export function documentTitle(invoice) {
  const kind = invoice.isCredit ? 'Credit note' : 'Invoice';
  return invoice.invoiceNumber ? `${kind} ${invoice.invoiceNumber}` : `Draft ${kind.toLowerCase()}`;
}

export function isOverdue(invoice, now = today()) {
  return !invoice.isCredit && invoice.balanceCents > 0 && String(invoice.dueDate) < now;
}

// The status badge: { text, overdue }, the first rule that applies.
export function statusBadge(invoice, now = today()) {
  if (invoice.status === 'draft') return { text: 'Draft', overdue: false };
  if (invoice.status === 'voided') return { text: 'Voided', overdue: false };
  if (invoice.isCredit) {
    if (invoice.balanceCents === 0) return { text: 'Used', overdue: false };
    return { text: invoice.paidCents > 0 ? 'Part used' : 'Not yet used', overdue: false };
  }
  if (invoice.balanceCents === 0) return { text: 'Paid', overdue: false };
  const due = longDate(invoice.dueDate);
  if (isOverdue(invoice, now)) return { text: `Overdue since ${due}`, overdue: true };
  return { text: `${invoice.paidCents > 0 ? 'Part paid · due' : 'Due'} ${due}`, overdue: false };
}

// Hundredths as a number: 150 shows as 1.5; the form leaves the grouping commas out.
export function quantityText(hundredths, { grouping = true } = {}) {
  return (Number(hundredths) / 100).toLocaleString('en-CA', { maximumFractionDigits: 2, useGrouping: grouping });
}

// The account choices under their type headings: the active accounts and those named in
// keep (ids already chosen), never Accounts Receivable unless told.
export function accountChoices(accounts, { keep = [], receivable = false, types = null } = {}) {
  const kept = new Set(keep.filter((id) => id != null).map(Number));
  return accountGroups(
    (accounts ?? []).filter(
      (a) =>
        (a.isActive || kept.has(a.id)) &&
        (receivable || a.number !== receivableNumber) &&
        (types === null || types.includes(a.type))
    )
  );
}

// Where money comes in or goes out: active asset accounts, and active liability accounts that
// aren't the system's own, never Accounts Receivable.
export function bankAccounts(accounts) {
  return (accounts ?? []).filter(
    (a) =>
      a.isActive && a.number !== receivableNumber && (a.type === 'asset' || (a.type === 'liability' && !a.isSystem))
  );
}

// The account of that number's id, or null.
export function accountIdByNumber(accounts, number) {
  return (accounts ?? []).find((a) => a.number === number)?.id ?? null;
}

// A statement's period when none is asked for: up to today, from the first of the month
// that holds the day 90 days back.
export function defaultStatementPeriod(now = today()) {
  return { from: `${addDays(now, -90).slice(0, 8)}01`, to: now };
}

// A stored payment link is used as one only when it is a secure web address.
export function paymentLink(url) {
  return typeof url === 'string' && url.startsWith('https://') ? url : null;
}

// The page of the document on the other side of an application or an aging item.
export function documentHref(kind, id) {
  return kind === 'payment' || kind === 'refund' ? `/sales/payments/${id}` : `/sales/invoices/${id}`;
}

// "Halifax, NS  B3H 1A1": city and province, then two spaces and the postal code, blanks left out.
export function placeLine({ city, province, postalCode }) {
  const place = [city, province]
    .map((p) => (p ?? '').trim())
    .filter(Boolean)
    .join(', ');
  return [place, (postalCode ?? '').trim()].filter(Boolean).join('  ');
}

// The non-blank lines of an address block, in the order given.
export const nonBlank = (lines) => lines.map((l) => (l ?? '').trim()).filter(Boolean);
