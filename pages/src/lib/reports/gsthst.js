// The GST/HST commands the overview and return pages call, and what they work out.
import { invoke } from '../bridge.js';

export const gstApi = {
  periods: (date, today) => invoke('gst_hst_periods', { date, today }),
  payments: (from, to) => invoke('gst_hst_payments', { from, to }),
  setFrequency: (frequency) => invoke('set_gst_hst_frequency', { frequency }),
  recordPayment: (input) => invoke('record_gst_hst_payment', { input }),
  voidPayment: (id) => invoke('void_gst_hst_payment', { id }),
  fileReturn: (input) => invoke('file_gst_hst_return', { input }),
  voidReturn: (id) => invoke('void_gst_hst_return', { id })
};

export const frequencies = [
  { value: 'monthly', text: 'monthly' },
  { value: 'quarterly', text: 'quarterly' },
  { value: 'annual', text: 'annually' }
];

export const statusBadges = {
  open: { text: 'Period not over', tone: 'grey' },
  due: { text: 'Ready to file', tone: 'blue' },
  overdue: { text: 'Overdue', tone: 'red' },
  filed: { text: 'Filed', tone: 'green' }
};

const pad = (n) => String(n).padStart(2, '0');

// The cursor a year back or forward: same month, the day kept at 28 or less.
export function shiftYear(date, years) {
  const [y, m, d] = date.split('-').map(Number);
  return `${String(y + years).padStart(4, '0')}-${pad(m)}-${pad(Math.min(d, 28))}`;
}

export function shownFigures(period) {
  return period.filed ? period.filed.figures : period.figures;
}

export function outstanding(filed) {
  return filed ? filed.balanceCents - filed.paidCents : 0;
}

export function paymentDescription(payment, longDate) {
  let text = payment.returnId === null ? 'Instalment' : payment.amountCents > 0 ? 'Payment' : 'Refund';
  if (payment.periodEnd) text += ` for the period ending ${longDate(payment.periodEnd)}`;
  if (payment.reference) text += ` · ${payment.reference}`;
  return text;
}

// Active asset accounts, and the one a form starts on: 1010, else the first.
export function assetAccounts(accounts) {
  return accounts.filter((a) => a.type === 'asset' && a.isActive);
}

export function defaultAccountId(assets) {
  return (assets.find((a) => a.number === '1010') ?? assets[0])?.id ?? null;
}
