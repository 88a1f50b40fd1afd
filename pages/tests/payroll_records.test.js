import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  amount15c,
  box28Text,
  initialT4Year,
  isOverdue,
  openingForm,
  openingToSave,
  recallChoice,
  recentYears,
  remittanceState,
  roeForm,
  roeToSave,
  slipAddress,
  summaryOutcome
} from '../src/lib/payroll/records.js';

const blankForm = {
  throughDate: '',
  grossCents: '',
  cppCents: '',
  cpp2Cents: '',
  eiCents: '',
  federalTaxCents: '',
  provincialTaxCents: '',
  vacationOwedCents: ''
};

test('an amount field reads as cents or names its label', () => {
  const refused = (label) => ({ error: `Enter ${label} like 1234.56, or leave it blank.` });
  for (const [typed, expected] of [
    ['', 0],
    ['   ', 0],
    ['1,234.5', 123450],
    ['$ 1,000', 100000],
    ['5', 500],
    ['5.5', 550],
    ['.5', 50],
    ['5.', 500],
    ['-12.34', -1234],
    ['90071992547409.91', 9007199254740991],
    ['90071992547409.92', refused('Gross pay')],
    ['12.345', refused('Gross pay')],
    ['1e3', refused('Gross pay')],
    ['-', refused('Gross pay')],
    ['.', refused('Gross pay')]
  ]) {
    const sent = openingToSave({ ...blankForm, throughDate: '2026-03-31', grossCents: typed }, 7, 2026);
    assert.deepEqual(sent.error ? sent : sent.opening.grossCents, expected, typed);
  }
  const late = openingToSave({ ...blankForm, vacationOwedCents: 'lots' }, 7, 2026);
  assert.deepEqual(late, refused('Vacation pay owed'));
  // The first unreadable field is the one named.
  assert.deepEqual(openingToSave({ ...blankForm, cppCents: 'x', eiCents: 'y' }, 7, 2026), refused('CPP'));
});

test('an opening needs its through date unless only vacation owed is entered', () => {
  assert.deepEqual(openingToSave({ ...blankForm, grossCents: '100' }, 7, 2026), {
    error: 'Enter the last pay date these amounts cover.'
  });
  assert.deepEqual(openingToSave({ ...blankForm, vacationOwedCents: '250' }, 7, 2026), {
    opening: {
      employeeId: 7,
      year: 2026,
      throughDate: '2026-01-01',
      grossCents: 0,
      cppCents: 0,
      cpp2Cents: 0,
      eiCents: 0,
      federalTaxCents: 0,
      provincialTaxCents: 0
    },
    vacationOwedCents: 25000
  });
  // Negatives go to the command, which refuses them in its own words.
  assert.equal(
    openingToSave({ ...blankForm, throughDate: '2026-04-30', cppCents: '-1' }, 7, 2026).opening.cppCents,
    -100
  );
});

test('a row starts with its stored amounts, zero and missing ones blank', () => {
  const row = {
    opening: {
      throughDate: '2026-03-31',
      grossCents: 1234500,
      cppCents: 0,
      cpp2Cents: 0,
      eiCents: 12345,
      federalTaxCents: 5,
      provincialTaxCents: 0
    },
    vacationOwedCents: 0
  };
  assert.deepEqual(openingForm(row), {
    ...blankForm,
    throughDate: '2026-03-31',
    grossCents: '12345.00',
    eiCents: '123.45',
    federalTaxCents: '0.05'
  });
  assert.deepEqual(openingForm({ opening: null, vacationOwedCents: 9900 }), {
    ...blankForm,
    vacationOwedCents: '99.00'
  });
});

test('the T4 year stays on last year through April', () => {
  for (const [today, year] of [
    ['2027-01-01', 2026],
    ['2027-03-15', 2026],
    ['2027-04-30', 2026],
    ['2027-05-01', 2027],
    ['2026-12-31', 2026]
  ])
    assert.equal(initialT4Year(today), year, today);
  assert.deepEqual(recentYears('2027-03-15'), [2027, 2026, 2025]);
});

test('a month is overdue only after its due date, and never once paid', () => {
  for (const [today, dueDate, overdue] of [
    ['2026-04-14', '2026-04-15', false],
    ['2026-04-15', '2026-04-15', false],
    ['2026-04-16', '2026-04-15', true],
    ['2027-01-01', '2026-12-15', true]
  ])
    assert.equal(isOverdue(today, dueDate), overdue, `${today} against ${dueDate}`);
  assert.deepEqual(remittanceState({ dueDate: '2026-04-15', paidDate: '2026-05-20' }, '2026-06-01'), {
    kind: 'paid',
    date: '2026-05-20'
  });
  assert.deepEqual(remittanceState({ dueDate: '2026-04-15', paidDate: null }, '2026-04-16'), {
    kind: 'overdue',
    date: '2026-04-15'
  });
});

test('the recall choice follows the stored value, and the form sends it back', () => {
  for (const [stored, choice, date] of [
    ['unknown', 'unknown', ''],
    ['not_returning', 'not_returning', ''],
    ['2026-09-01', 'date', '2026-09-01']
  ])
    assert.deepEqual(recallChoice(stored), { choice, date }, stored);

  const roe = {
    id: 3,
    employeeId: 7,
    reasonCode: 'A',
    firstDayWorked: '2025-06-01',
    lastDayPaid: '2026-03-13',
    finalPeriodEnd: '2026-03-14',
    expectedRecall: '2026-09-01',
    contactName: 'Pat',
    contactPhone: '902-555-0100',
    serialNumber: null
  };
  const form = roeForm(roe);
  assert.equal(form.serialNumber, '');
  assert.deepEqual(roeToSave(form), roe);
  assert.deepEqual(roeToSave({ ...form, recall: 'unknown' }), { ...roe, expectedRecall: 'unknown' });
  assert.equal(roeToSave({ ...form, serialNumber: '   ' }).serialNumber, null);
  assert.equal(roeToSave({ ...form, serialNumber: ' W1234567 ' }).serialNumber, 'W1234567');
});

test('T4 and ROE texts', () => {
  const zero = { line86BalanceDueCents: 0, line84OverpaymentCents: 0 };
  assert.equal(summaryOutcome({ ...zero, line86BalanceDueCents: 5 }).label, 'Balance due');
  assert.equal(summaryOutcome({ ...zero, line84OverpaymentCents: 5 }).label, 'Overpayment');
  assert.deepEqual(summaryOutcome(zero), { line: '', label: 'Difference', cents: 0 });
  assert.equal(slipAddress({ addressLine1: null, addressLine2: '', city: null }), 'No address on file');
  assert.equal(
    slipAddress({ addressLine1: '1 Main St', city: 'Halifax', addressProvince: 'NS', postalCode: 'B3H 1A1' }),
    '1 Main St, Halifax, NS, B3H 1A1'
  );
  assert.equal(box28Text({ box28CppExempt: true, box28EiExempt: true }), 'CPP, EI');
  assert.equal(box28Text({ box28CppExempt: false, box28EiExempt: true }), 'EI');
  assert.equal(box28Text({ box28CppExempt: false, box28EiExempt: false }), '—');
  assert.deepEqual([0, 5, 123456, 100000000].map(amount15c), ['0.00', '0.05', '1234.56', '1000000.00']);
});
