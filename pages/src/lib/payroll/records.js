// The payroll records screens' own rules: remittance months, mid-year openings, the T4
// return's texts and the Record of Employment's form and worksheet.
import { monthNames, provinceName } from '../labels.js';
import { centsToInput, parseMoney } from '../money.js';
import { dentalCodes } from './employee.js';

// The current year and the two before it, newest first.
export const recentYears = (today) => {
  const year = Number(today.slice(0, 4));
  return [year, year - 1, year - 2];
};

// "March 2026" for "2026-03".
export const monthTitle = (month) => `${monthNames[Number(month.slice(5, 7)) - 1]} ${month.slice(0, 4)}`;

// The due date itself isn't overdue yet; both are YYYY-MM-DD, so text order is date order.
export const isOverdue = (today, dueDate) => today > dueDate;

// What an unpaid month's "Due / paid" cell says.
export function remittanceState(month, today) {
  if (month.paidDate) return { kind: 'paid', date: month.paidDate };
  return { kind: isOverdue(today, month.dueDate) ? 'overdue' : 'due', date: month.dueDate };
}

// The T4 of last year is the one on hand until its filing season ends with April.
export function initialT4Year(today) {
  const year = Number(today.slice(0, 4));
  return Number(today.slice(5, 7)) <= 4 ? year - 1 : year;
}

export const openingFields = [
  ['grossCents', 'Gross pay'],
  ['cppCents', 'CPP'],
  ['cpp2Cents', 'CPP2'],
  ['eiCents', 'EI'],
  ['federalTaxCents', 'Federal tax'],
  ['provincialTaxCents', 'Provincial tax'],
  ['vacationOwedCents', 'Vacation pay owed']
];

const blankIfZero = (cents) => (cents ? centsToInput(cents) : '');

// A row's form as it starts: stored amounts as dollars, zero and missing ones empty.
export function openingForm(row) {
  const opening = row.opening ?? {};
  const form = { throughDate: opening.throughDate ?? '' };
  for (const [key] of openingFields)
    form[key] = blankIfZero(key === 'vacationOwedCents' ? row.vacationOwedCents : opening[key]);
  return form;
}

// An opening's pay after deductions, as it was loaded.
export const openingNet = (o) =>
  o.grossCents - o.cppCents - o.cpp2Cents - o.eiCents - o.federalTaxCents - o.provincialTaxCents;

// What save_payroll_opening is sent for a form, or the message shown without calling it.
// Negative amounts are read and sent: the command refuses them in its own words.
export function openingToSave(form, employeeId, year) {
  const cents = {};
  for (const [key, label] of openingFields) {
    const value = parseMoney(form[key]);
    if (value === null) return { error: `Enter ${label} like 1234.56, or leave it blank.` };
    cents[key] = value;
  }
  const { vacationOwedCents, ...amounts } = cents;
  if (Object.values(amounts).some((c) => c !== 0) && !form.throughDate)
    return { error: 'Enter the last pay date these amounts cover.' };
  return {
    opening: { employeeId, year, throughDate: form.throughDate || `${year}-01-01`, ...amounts },
    vacationOwedCents
  };
}

export const summaryNumber = (summary) =>
  `${summary.employerName} · ${summary.payrollNumber ?? 'payroll number missing'}`;

// The summary's last line: a balance due, else an overpayment, else a difference of nothing.
export function summaryOutcome(summary) {
  if (summary.line86BalanceDueCents > 0)
    return { line: '86', label: 'Balance due', cents: summary.line86BalanceDueCents };
  if (summary.line84OverpaymentCents > 0)
    return { line: '84', label: 'Overpayment', cents: summary.line84OverpaymentCents };
  return { line: '', label: 'Difference', cents: 0 };
}

export const joinedAddress = (parts) => parts.filter((p) => p != null && String(p).trim() !== '').join(', ');

export const slipAddress = (slip) =>
  joinedAddress([slip.addressLine1, slip.addressLine2, slip.city, slip.addressProvince, slip.postalCode]) ||
  'No address on file';

export function box28Text(slip) {
  const exempt = [slip.box28CppExempt && 'CPP', slip.box28EiExempt && 'EI'].filter(Boolean);
  return exempt.length ? exempt.join(', ') : '—';
}

export const dentalLabel = (code) => dentalCodes.find((d) => d.code === Number(code))?.label ?? '';

// Reasons in the order the form offers them; K, "Other", last.
export const roeReasons = [
  ['A', 'Shortage of work (layoff)'],
  ['B', 'Strike or lockout'],
  ['D', 'Illness or injury'],
  ['E', 'Quit'],
  ['F', 'Maternity'],
  ['G', 'Retirement'],
  ['H', 'Work-Sharing'],
  ['J', 'Apprentice training'],
  ['M', 'Dismissal or suspension'],
  ['N', 'Leave of absence'],
  ['P', 'Parental'],
  ['Z', 'Compassionate care / family caregiver'],
  ['K', 'Other']
];

export const reasonLabel = (code) => roeReasons.find(([c]) => c === code)?.[1] ?? '';
export const reasonText = (code) => `${code} – ${reasonLabel(code)}`;

// The form's recall choice from a stored expected recall: any other value is a recall date.
export function recallChoice(expectedRecall) {
  if (expectedRecall === 'unknown' || expectedRecall === 'not_returning') return { choice: expectedRecall, date: '' };
  return { choice: 'date', date: expectedRecall ?? '' };
}

export const expectedRecall = (choice, date) => (choice === 'date' ? date : choice);

// The ROE as save_roe takes it from the form's fields.
export function roeToSave(form) {
  const { recall, recallDate, ...roe } = form;
  const serial = String(form.serialNumber ?? '').trim();
  return { ...roe, expectedRecall: expectedRecall(recall, recallDate), serialNumber: serial === '' ? null : serial };
}

export function roeForm(roe) {
  const { choice, date } = recallChoice(roe.expectedRecall);
  return { ...roe, serialNumber: roe.serialNumber ?? '', recall: choice, recallDate: date };
}

// Block 15C: dollars with two decimals, no sign or separators.
export const amount15c = centsToInput;

export const employeeAddress = (e) =>
  joinedAddress([e.addressLine1, e.addressLine2, e.city, provinceName(e.addressProvince), e.postalCode]);

export const contactText = (roe) => [roe.contactName, roe.contactPhone].filter((p) => p && p.trim()).join(' · ');
