// The payroll screens' own rules: labels, a new run's proposed dates, default rates, how the
// entries of a stub are read, and the held-pay figures shown on a stub.
import { addDays, daysBetween, monthRange, parts } from '../dates.js';
import { formatQuantity } from '../inventory/inventory.js';
import { centsToInput, parseMoney } from '../money.js';

export const frequencyLabels = {
  weekly: 'Weekly',
  biweekly: 'Every two weeks',
  semimonthly: 'Twice a month',
  monthly: 'Monthly'
};
export const frequencies = Object.keys(frequencyLabels);

export const kindLabels = {
  regular: 'Regular hours',
  salary: 'Salary',
  overtime: 'Overtime',
  holiday: 'Holiday pay',
  bonus: 'Bonus',
  other: 'Other earnings',
  vacation_payout: 'Vacation pay payout'
};
// The kinds a user may choose for a line; `vacation` lines are written by the recalculation.
export const editableKinds = Object.keys(kindLabels);

export const heldKindLabels = { held: 'Held back on pay', returned: 'Given back on pay', paid: 'Given back' };

const hourKinds = new Set(['regular', 'overtime', 'holiday']);
export const isHourKind = (kind) => hourKinds.has(kind);
export const earnsVacationByDefault = (kind) => !['bonus', 'vacation', 'vacation_payout'].includes(kind);

// Hundredths shown without trailing zeros: 750 → "7.5", 8000 → "80".
export const hoursText = formatQuantity;

// Typed money, hours and rates: hundredths, or null when the entry isn't a number.
export const parseEntry = parseMoney;

// The last day of a pay period that starts on `start`.
export function periodEnd(schedule, start) {
  const { year, month, day } = parts(start);
  switch (schedule) {
    case 'weekly':
      return addDays(start, 6);
    case 'semimonthly':
      return day <= 15 ? `${start.slice(0, 8)}15` : monthRange(year, month).to;
    case 'monthly':
      // Day (start's day − 1) of the next month; days past its end carry into the month after.
      return addDays(monthRange(year, month).to, day - 1);
    default:
      return addDays(start, 13);
  }
}

// The period and pay date proposed for a new run on a schedule, following the latest run of
// that schedule in `runs` (latest pay date first), or starting today.
export function proposeRun(runs, schedule, today) {
  const latest = runs.find((r) => r.payFrequency === schedule);
  const periodStart = latest ? addDays(latest.periodEnd, 1) : today;
  const end = periodEnd(schedule, periodStart);
  const offset = latest ? daysBetween(latest.periodEnd, latest.payDate) : 5;
  return { payFrequency: schedule, periodStart, periodEnd: end, payDate: addDays(end, offset) };
}

// The rate proposed for an hour-based line: the pay rate, 1.5 times it (halves up) for overtime,
// none for salaried staff.
export function defaultRateCents(payType, payRateCents, kind) {
  if (payType !== 'hourly') return null;
  if (kind === 'overtime') return Math.floor((payRateCents * 3 + 1) / 2);
  return payRateCents;
}

const rateInput = (cents) => (cents == null ? '' : centsToInput(cents));

// A stub's line as the entries of its row.
export function lineEntries(line) {
  return {
    kind: line.kind,
    description: line.description,
    hours: line.hours == null ? '' : hoursText(line.hours),
    rate: rateInput(line.rateCents),
    amount: centsToInput(line.amountCents),
    amountCents: line.amountCents,
    vacationable: line.vacationable ?? earnsVacationByDefault(line.kind)
  };
}

// The row of a line whose kind was just chosen.
export function withKind(entries, kind, stub) {
  const next = { ...entries, kind, description: kindLabels[kind], vacationable: earnsVacationByDefault(kind) };
  if (isHourKind(kind)) next.rate = rateInput(defaultRateCents(stub.payType, stub.payRateCents, kind));
  return next;
}

// The line added by "+ Add overtime, holiday pay, bonus…".
export function addedLine(stub) {
  const kind = stub.payType === 'hourly' ? 'overtime' : 'bonus';
  return withKind({ hours: '', rate: '', amount: '', amountCents: 0 }, kind, stub);
}

// The lines to send for a stub's rows, or the message naming the first row that isn't numbers.
export function linesToSend(rows, employeeName) {
  const lines = [];
  for (const [i, row] of rows.entries()) {
    const hourBased = isHourKind(row.kind);
    const hours = hourBased ? parseEntry(row.hours) : null;
    const rate = hourBased ? parseEntry(row.rate) : null;
    const amount = hourBased ? 0 : parseEntry(row.amount);
    if ((hourBased && (hours === null || rate === null)) || amount === null)
      return { error: `${employeeName}, line ${i + 1}: enter hours, rates and amounts as numbers.` };
    lines.push({
      kind: row.kind,
      description: row.description,
      hours,
      rateCents: rate,
      amountCents: amount,
      vacationable: Boolean(row.vacationable)
    });
  }
  return { lines };
}

// A typed amount that must be 0 or more: cents, or null.
export function parseAmount(text) {
  const cents = parseEntry(text);
  return cents === null || cents < 0 ? null : cents;
}

// Whether the stub earns vacation pay, which decides the vacation column.
export const showsVacation = (stub) => stub.vacationPayMode !== 'time_off' && stub.vacationRateBp > 0;

// Held for the employee before this pay.
export const heldBefore = (stub) => stub.heldBalanceCents - stub.current.heldCents + stub.current.heldReturnedCents;

export const employeeDeductions = (a) =>
  a.cppCents + a.cpp2Cents + a.eiCents + a.federalTaxCents + a.provincialTaxCents + a.extraTaxCents;
export const employerShare = (a) => a.employerCppCents + a.employerCpp2Cents + a.employerEiCents;

// The figures of the Totals panel.
export function runTotals(totals) {
  const deductions = employeeDeductions(totals);
  const employer = employerShare(totals);
  return {
    gross: totals.grossCents,
    employer,
    deductions,
    cost: totals.grossCents + employer,
    net: totals.netCents,
    remit: deductions + employer,
    held: totals.heldCents,
    returned: totals.heldReturnedCents
  };
}
