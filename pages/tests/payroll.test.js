import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  addedLine,
  defaultRateCents,
  heldBefore,
  lineEntries,
  linesToSend,
  parseAmount,
  periodEnd,
  proposeRun,
  runTotals,
  withKind
} from '../src/lib/payroll/payroll.js';
import { employeeForm, employeeToSave, messages, newEmployeeForm, withPayType } from '../src/lib/payroll/employee.js';

test('each schedule ends its period by its own rule', () => {
  for (const [schedule, start, end] of [
    ['weekly', '2026-01-01', '2026-01-07'],
    ['biweekly', '2026-01-15', '2026-01-28'],
    ['biweekly', '2026-12-25', '2027-01-07'],
    ['semimonthly', '2026-01-01', '2026-01-15'],
    ['semimonthly', '2026-01-15', '2026-01-15'],
    ['semimonthly', '2026-01-16', '2026-01-31'],
    ['semimonthly', '2026-02-16', '2026-02-28'],
    ['semimonthly', '2028-02-16', '2028-02-29'],
    ['monthly', '2026-01-01', '2026-01-31'],
    ['monthly', '2026-01-15', '2026-02-14'],
    ['monthly', '2026-01-31', '2026-03-02'],
    ['monthly', '2028-01-31', '2028-03-01'],
    ['monthly', '2026-12-10', '2027-01-09']
  ])
    assert.equal(periodEnd(schedule, start), end, `${schedule} from ${start}`);
});

test('a new run follows the latest run of its schedule, else starts today', () => {
  const runs = [
    { payFrequency: 'weekly', periodStart: '2026-01-05', periodEnd: '2026-01-11', payDate: '2026-01-16' },
    { payFrequency: 'biweekly', periodStart: '2026-01-01', periodEnd: '2026-01-14', payDate: '2026-01-19' },
    { payFrequency: 'biweekly', periodStart: '2025-12-18', periodEnd: '2025-12-31', payDate: '2026-01-02' }
  ];
  const cases = [
    ['biweekly', { periodStart: '2026-01-15', periodEnd: '2026-01-28', payDate: '2026-02-02' }],
    ['weekly', { periodStart: '2026-01-12', periodEnd: '2026-01-18', payDate: '2026-01-23' }],
    ['monthly', { periodStart: '2026-01-20', periodEnd: '2026-02-19', payDate: '2026-02-24' }],
    ['semimonthly', { periodStart: '2026-01-20', periodEnd: '2026-01-31', payDate: '2026-02-05' }]
  ];
  for (const [schedule, expected] of cases)
    assert.deepEqual(proposeRun(runs, schedule, '2026-01-20'), { payFrequency: schedule, ...expected }, schedule);
  // A pay date before the period's end carries its offset too.
  const early = [
    { payFrequency: 'monthly', periodStart: '2026-01-01', periodEnd: '2026-01-31', payDate: '2026-01-28' }
  ];
  assert.equal(proposeRun(early, 'monthly', '2026-02-10').payDate, '2026-02-25');
});

test('hour-based lines propose the pay rate, overtime half as much again rounding halves up', () => {
  for (const [payType, rate, kind, expected] of [
    ['hourly', 1825, 'regular', 1825],
    ['hourly', 1825, 'overtime', 2738],
    ['hourly', 1850, 'overtime', 2775],
    ['hourly', 1, 'overtime', 2],
    ['hourly', 1825, 'holiday', 1825],
    ['salary', 5200000, 'overtime', null],
    ['salary', 5200000, 'regular', null]
  ])
    assert.equal(defaultRateCents(payType, rate, kind), expected, `${payType} ${kind} at ${rate}`);

  const hourly = { payType: 'hourly', payRateCents: 1825 };
  const salaried = { payType: 'salary', payRateCents: 5200000 };
  assert.deepEqual(addedLine(hourly), {
    kind: 'overtime',
    description: 'Overtime',
    hours: '',
    rate: '27.38',
    amount: '',
    amountCents: 0,
    vacationable: true
  });
  assert.equal(addedLine(salaried).kind, 'bonus');
  assert.equal(addedLine(salaried).vacationable, false);
  assert.equal(withKind(addedLine(salaried), 'holiday', salaried).rate, '');
  const bonus = withKind(
    lineEntries({ kind: 'regular', description: 'x', hours: 800, rateCents: 1825, amountCents: 14600 }),
    'bonus',
    hourly
  );
  assert.equal(bonus.description, 'Bonus');
  assert.equal(bonus.vacationable, false);
});

test('a stub is sent line by line, or not at all when an entry is not a number', () => {
  const row = (kind, hours, rate, amount, vacationable = true) => ({
    kind,
    description: kind,
    hours,
    rate,
    amount,
    vacationable
  });
  const sent = linesToSend(
    [
      row('regular', '', '18.25', '999'),
      row('overtime', '7.5', '27.38', ''),
      row('bonus', '', '', '$1,000', false),
      row('other', '', '', '')
    ],
    'Ann Lee'
  );
  assert.deepEqual(
    sent.lines.map((l) => [l.kind, l.hours, l.rateCents, l.amountCents, l.vacationable]),
    [
      ['regular', 0, 1825, 0, true],
      ['overtime', 750, 2738, 0, true],
      ['bonus', null, null, 100000, false],
      ['other', null, null, 0, true]
    ]
  );
  for (const [rows, line] of [
    [[row('regular', '8', '18.255', '')], 1],
    [[row('regular', '8', '18', ''), row('holiday', 'eight', '18', '')], 2],
    [[row('regular', '8', '18', ''), row('bonus', '', '', '1e3')], 2]
  ])
    assert.deepEqual(linesToSend(rows, 'Ann Lee'), {
      error: `Ann Lee, line ${line}: enter hours, rates and amounts as numbers.`
    });
});

test('amounts entered on a stub are 0 or more, blank meaning 0', () => {
  for (const [text, cents] of [
    ['', 0],
    ['50', 5000],
    ['$1,234.5', 123450],
    ['-5', null],
    ['12.345', null],
    ['abc', null]
  ])
    assert.equal(parseAmount(text), cents, text);
});

test('held before this pay undoes what this pay holds and gives back', () => {
  const stub = (balance, held, returned) => ({
    heldBalanceCents: balance,
    current: { heldCents: held, heldReturnedCents: returned }
  });
  assert.equal(heldBefore(stub(35000, 10000, 5000)), 30000);
  assert.equal(heldBefore(stub(0, 0, 0)), 0);
  assert.equal(heldBefore(stub(0, 0, 20000)), 20000);
});

test('Remit to CRA is the employee deductions and the employer share', () => {
  const totals = {
    grossCents: 500000,
    cppCents: 25000,
    cpp2Cents: 300,
    eiCents: 8000,
    federalTaxCents: 40000,
    provincialTaxCents: 30000,
    extraTaxCents: 5000,
    employerCppCents: 25000,
    employerCpp2Cents: 300,
    employerEiCents: 11200,
    netCents: 391700,
    heldCents: 0,
    heldReturnedCents: 0
  };
  const t = runTotals(totals);
  assert.equal(t.deductions, 108300);
  assert.equal(t.employer, 36500);
  assert.equal(t.remit, 144800);
  assert.equal(t.cost, 536500);
});

test('a new employee starts with the company province when payroll supports it', () => {
  const form = newEmployeeForm('NB', '2026-01-20');
  assert.equal(form.province, 'NB');
  assert.equal(form.addressProvince, 'NB');
  assert.equal(form.hireDate, '2026-01-20');
  assert.deepEqual(
    [form.payFrequency, form.payType, form.vacationPayMode, form.dentalBenefitsCode],
    ['biweekly', 'hourly', 'each_pay', 1]
  );
  assert.equal(newEmployeeForm('ON', '2026-01-20').province, 'NS');
  assert.equal(newEmployeeForm(null, '2026-01-20').addressProvince, 'NS');
  assert.equal(withPayType(form, 'salary').vacationPayMode, 'time_off');
  assert.equal(withPayType(withPayType(form, 'salary'), 'hourly').vacationPayMode, 'each_pay');
  const existing = { ...form, id: 4, vacationPayMode: 'accrue' };
  assert.equal(withPayType(existing, 'salary').vacationPayMode, 'accrue');
});

const stored = {
  id: 7,
  firstName: 'Ann',
  lastName: 'Lee',
  sin: '046454286',
  birthDate: null,
  hireDate: '2024-03-01',
  terminationDate: null,
  addressLine1: '1 Main St',
  addressLine2: null,
  city: 'Halifax',
  addressProvince: null,
  postalCode: 'B3H 1A1',
  email: null,
  phone: null,
  province: 'NS',
  payFrequency: 'biweekly',
  payType: 'hourly',
  payRateCents: 1850,
  defaultHours: 7550,
  federalClaimCents: 0,
  provincialClaimCents: null,
  vacationRateBp: 400,
  vacationPayMode: 'each_pay',
  cppExempt: false,
  eiExempt: true,
  dentalBenefitsCode: 3,
  occupation: null,
  extraTaxCents: 0,
  heldCents: 2500,
  heldNote: 'Fund'
};

test('a stored employee fills the form as plain decimals and comes back unchanged', () => {
  const form = employeeForm(stored, 'PE');
  assert.deepEqual(
    [
      form.payRate,
      form.defaultHours,
      form.federalClaim,
      form.provincialClaim,
      form.vacationRate,
      form.extraTax,
      form.held
    ],
    ['18.50', '75.5', '0.00', '', '4', '', '25.00']
  );
  assert.equal(form.addressProvince, 'PE');
  const { employee } = employeeToSave(form, true);
  assert.deepEqual(employee, { ...stored, addressProvince: 'PE' });
});

test('the form refuses entries that are not numbers before any command', () => {
  const base = employeeForm(stored, 'NS');
  for (const [change, message] of [
    [{ payRate: '18.505' }, messages.rateAndHours],
    [{ defaultHours: 'eighty' }, messages.rateAndHours],
    [{ payRate: '99999999999999999' }, messages.rateAndHours],
    [{ federalClaim: '15,000.001' }, messages.claims],
    [{ vacationRate: '4%' }, messages.claims],
    [{ extraTax: '-5' }, messages.extraTax],
    [{ extraTax: 'x' }, messages.extraTax],
    [{ held: '-1' }, messages.held]
  ])
    assert.deepEqual(employeeToSave({ ...base, ...change }, true), { error: message }, JSON.stringify(change));
  // Blank rate and hours are 0; blank claims and rate are none.
  const { employee } = employeeToSave(
    { ...base, payRate: '', defaultHours: ' ', federalClaim: ' ', vacationRate: '' },
    true
  );
  assert.deepEqual(
    [employee.payRateCents, employee.defaultHours, employee.federalClaimCents, employee.vacationRateBp],
    [0, 0, null, null]
  );
});

test('what the form sends: texts trimmed, blanks as none, held pay kept while its section is hidden', () => {
  const form = {
    ...newEmployeeForm('NS', '2026-01-20'),
    firstName: ' Ann ',
    lastName: 'Lee',
    sin: '  ',
    city: '  Halifax ',
    postalCode: ' b3h 1a1 ',
    addressProvince: '',
    payRate: '$1,850.00',
    defaultHours: '80',
    held: '-9',
    heldNote: 'ignored',
    loaded: { heldCents: 5000, heldNote: 'Car' }
  };
  const { employee } = employeeToSave(form, false);
  assert.equal(employee.firstName, ' Ann ');
  assert.equal(employee.sin, null);
  assert.equal(employee.city, 'Halifax');
  assert.equal(employee.postalCode, 'b3h 1a1');
  assert.equal(employee.addressProvince, null);
  assert.equal(employee.payRateCents, 185000);
  assert.equal(employee.defaultHours, 8000);
  assert.deepEqual([employee.heldCents, employee.heldNote], [5000, 'Car']);
  assert.deepEqual(employeeToSave(form, true), { error: messages.held });
});
