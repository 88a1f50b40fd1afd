// The payables pages' own rules: labels, the status badge, line arithmetic in whole cents,
// the cheque's words and print offset. Money is integer cents throughout; products are
// worked out in BigInt so nothing passes through binary floating point.
import { invoke } from '../bridge.js';
import { longDate } from '../dates.js';
import { formatMoney, parseMoney } from '../money.js';

export const payablesApi = {
  listVendors: (today) => invoke('list_vendors', { today }),
  getVendor: (id) => invoke('get_vendor', { id }),
  saveVendor: (vendor) => invoke('save_vendor', { vendor }),
  listBills: (vendorId) => invoke('list_bills', { vendorId: vendorId ?? null }),
  getBill: (id) => invoke('get_bill', { id }),
  saveBill: (bill, post) => invoke('save_bill', { bill, post }),
  deleteBill: (id) => invoke('delete_bill', { id }),
  voidBill: (id) => invoke('void_bill', { id }),
  listPayments: (vendorId) => invoke('list_bill_payments', { vendorId: vendorId ?? null }),
  getPayment: (id) => invoke('get_bill_payment', { id }),
  createPayment: (payment) => invoke('create_bill_payment', { payment }),
  voidPayment: (id) => invoke('void_bill_payment', { id }),
  aging: (asOf) => invoke('payables_aging', { asOf }),
  createOpening: (accountId, entries) => invoke('create_opening_payables', { accountId, entries }),
  openItems: (vendorId) => invoke('vendor_open_items', { vendorId }),
  applyCredit: (input) => invoke('apply_vendor_credit', { input }),
  removeApplication: (id) => invoke('remove_ap_allocation', { id }),
  nextChequeNumber: (accountId) => invoke('next_cheque_number', { accountId }),
  ownerAccount: () => invoke('owner_account'),
  reimburseOwner: (input) => invoke('reimburse_owner', { input }),
  attachment: (billId) => invoke('get_bill_attachment', { billId })
};

export const typeOrder = ['asset', 'liability', 'equity', 'revenue', 'cost_of_sales', 'expense'];
const typeLabels = {
  asset: 'Assets',
  liability: 'Liabilities',
  equity: 'Equity',
  revenue: 'Revenue',
  cost_of_sales: 'Cost of Sales',
  expense: 'Expenses'
};

// Accounts under one group per type, in the chart's type order; empty groups left out.
export function groupAccounts(accounts) {
  return typeOrder
    .map((type) => ({ type, label: typeLabels[type], accounts: accounts.filter((a) => a.type === type) }))
    .filter((g) => g.accounts.length > 0);
}

export const accountLabel = (a) => `${a.number} · ${a.name}`;

export function taxCodeLabel(code) {
  return `${code.code} · ${Number(code.rateBp) / 100}%`;
}

export const shortLabel = (bill) => (bill.billNumber ? `#${bill.billNumber}` : `dated ${bill.billDate}`);

export function longLabel(bill) {
  const kind = bill.isOpening
    ? bill.isCredit
      ? 'Opening credit'
      : 'Opening balance'
    : bill.isCredit
      ? 'Credit note'
      : 'Bill';
  return `${kind} ${shortLabel(bill)}`;
}

export const docWord = (isCredit) => (isCredit ? 'credit note' : 'bill');

export const isOverdue = (bill, today) => !bill.isCredit && bill.balanceCents > 0 && bill.dueDate < today;

// The badge's text, and whether it is shown in red.
export function statusBadge(bill, today) {
  if (bill.status === 'draft') return { text: 'Draft', red: false };
  if (bill.status === 'voided') return { text: 'Voided', red: false };
  if (bill.isCredit)
    return {
      text: bill.balanceCents === 0 ? 'Credit used' : `${formatMoney(bill.balanceCents)} credit to use`,
      red: false
    };
  if (bill.balanceCents === 0) return { text: 'Paid', red: false };
  if (isOverdue(bill, today)) return { text: `Overdue since ${longDate(bill.dueDate)}`, red: true };
  if (bill.appliedCents > 0) return { text: `Part paid · due ${longDate(bill.dueDate)}`, red: false };
  return { text: `Due ${longDate(bill.dueDate)}`, red: false };
}

export const openItemKinds = {
  bill: 'Bill',
  credit: 'Credit note',
  payment: 'Payment not yet applied',
  refund: 'Refund'
};

// n ÷ d rounded to the nearest whole number, halves away from zero (BigInt in and out).
function divideRounded(n, d) {
  const negative = n < 0n;
  const abs = negative ? -n : n;
  const q = (abs * 2n + d) / (2n * d);
  return negative ? -q : q;
}

function safeNumber(big) {
  const limit = BigInt(Number.MAX_SAFE_INTEGER);
  return big > limit || big < -limit ? null : Number(big);
}

// A line's amount in cents, or null when what was typed can't be read. With a rate the
// amount is quantity (hundredths; blank is 1) × rate, to the cent.
export function lineAmount({ quantity = '', rate = '', amount = '' }) {
  if (String(rate).trim() === '') return parseMoney(amount);
  const rateCents = parseMoney(rate);
  const hundredths = String(quantity).trim() === '' ? 100 : parseMoney(quantity);
  if (rateCents === null || hundredths === null) return null;
  return safeNumber(divideRounded(BigInt(hundredths) * BigInt(rateCents), 100n));
}

// The GST/HST worked out for an amount at a rate in basis points, with the amount's sign.
export function lineTax(amountCents, rateBp) {
  const amount = BigInt(amountCents ?? 0);
  const abs = amount < 0n ? -amount : amount;
  const tax = divideRounded(abs * BigInt(rateBp ?? 0), 10000n);
  return safeNumber(amount < 0n ? -tax : tax);
}

const ones = [
  '',
  'one',
  'two',
  'three',
  'four',
  'five',
  'six',
  'seven',
  'eight',
  'nine',
  'ten',
  'eleven',
  'twelve',
  'thirteen',
  'fourteen',
  'fifteen',
  'sixteen',
  'seventeen',
  'eighteen',
  'nineteen'
];
const tens = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];
// Past a thousand billion the words go on with the usual short-scale names.
const scales = ['', 'thousand', 'million', 'billion', 'trillion', 'quadrillion'];

function groupWords(n) {
  const parts = [];
  if (n >= 100) parts.push(ones[Math.floor(n / 100)], 'hundred');
  const r = n % 100;
  if (r >= 20) parts.push(r % 10 ? `${tens[Math.floor(r / 10)]}-${ones[r % 10]}` : tens[Math.floor(r / 10)]);
  else if (r > 0) parts.push(ones[r]);
  return parts.join(' ');
}

// "One thousand two hundred thirty-four and 56/100" for 123456 cents.
export function amountInWords(cents) {
  const total = BigInt(cents);
  const abs = total < 0n ? -total : total;
  let dollars = abs / 100n;
  const centDigits = String(abs % 100n).padStart(2, '0');
  const groups = [];
  for (let scale = 0; dollars > 0n; scale++, dollars /= 1000n) {
    const n = Number(dollars % 1000n);
    if (n > 0) groups.unshift(scales[scale] ? `${groupWords(n)} ${scales[scale]}` : groupWords(n));
  }
  const words = groups.length ? groups.join(' ') : 'zero';
  return `${words[0].toUpperCase()}${words.slice(1)} and ${centDigits}/100`;
}

export const chequeLineLength = 90;

// The words, a space, then "*" up to 90 characters; a longer text is left as it is.
export function paddedWords(cents) {
  const text = `${amountInWords(cents)} `;
  return text.length >= chequeLineLength ? text : text + '*'.repeat(chequeLineLength - text.length);
}

function grouped(cents) {
  const big = BigInt(cents);
  const abs = big < 0n ? -big : big;
  const whole = String(abs / 100n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `${big < 0n ? '-' : ''}${whole}.${String(abs % 100n).padStart(2, '0')}`;
}

// 1,234.56: en-CA grouping, two decimals, no currency sign.
export const plainAmount = (cents) => grouped(cents);
export const chequeFigures = (cents) => `**${grouped(cents)}`;

export const dateDigits = (date) => String(date).replaceAll('-', '').split('');

// The print offset in millimetres, from local storage; anything unreadable is 0, 0.
export const offsetKey = 'cheque-offset';

export function readOffset(storage) {
  try {
    const value = JSON.parse(storage.getItem(offsetKey));
    if (value && typeof value === 'object' && Number.isFinite(value.x) && Number.isFinite(value.y))
      return { x: value.x, y: value.y };
  } catch {
    // no storage, or not JSON
  }
  return { x: 0, y: 0 };
}

export function saveOffset(storage, offset) {
  try {
    storage.setItem(offsetKey, JSON.stringify(offset));
  } catch {
    // the offset is a convenience; printing goes on without it
  }
}

// One press: half a millimetre, kept to one decimal.
export const nudge = (value, step) => Math.round((value + step) * 10) / 10;

export function readStored(storage, key) {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(storage, key, value) {
  try {
    storage.setItem(key, value);
  } catch {
    // remembered only for convenience
  }
}

export const safeStorage = () => {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
};

// The stub's rows: the first 8 applications that count, then what is left on account.
export function stubRows(payment, applications) {
  const rows = applications
    .filter((a) => a.effective)
    .slice(0, 8)
    .map((a) => ({ label: a.label, amountCents: a.amountCents }));
  if (payment.unappliedCents > 0)
    rows.push({ label: 'On account (to apply to future bills)', amountCents: payment.unappliedCents });
  return rows;
}

// What a bill is paid from, or a refund deposited to: active bank, cash and card accounts.
export const paymentAccounts = (accounts) =>
  accounts.filter((a) => a.isActive && (a.type === 'asset' || (a.type === 'liability' && !a.isSystem)));

// Pay Bills and Record a Refund offer the same vendors (active, or with something open) and
// the same accounts, starting on the preferred one, else 1010, else the first.
export async function paymentChoices(today, listAccounts) {
  const [vendorList, accountList] = await Promise.all([payablesApi.listVendors(today), listAccounts()]);
  return {
    vendors: vendorList.filter((v) => v.isActive || v.balanceCents !== 0),
    accounts: paymentAccounts(accountList)
  };
}

export const startingAccount = (accounts, preferred) =>
  accounts.find((a) => a.number === preferred) ?? accounts.find((a) => a.number === '1010') ?? accounts[0];
