// The employee form: what it starts with, how a record fills it, and what it sends.
import { centsToInput } from '../money.js';
import { hoursText, parseEntry } from './payroll.js';

// The provinces the statutory tables carry, with their TD1 forms and vacation minimums.
export const employmentProvinces = [
  {
    code: 'NS',
    name: 'Nova Scotia',
    td1: 'TD1NS',
    vacation: '4%, or 6% once 7 years are completed (from the 8th year)'
  },
  { code: 'NB', name: 'New Brunswick', td1: 'TD1NB', vacation: '4%, or 6% once 8 years are completed' },
  {
    code: 'PE',
    name: 'Prince Edward Island',
    td1: 'TD1PE',
    vacation: '4%, or 6% once 5 years are completed (8 years before June 30, 2026)'
  },
  { code: 'NL', name: 'Newfoundland and Labrador', td1: 'TD1NL', vacation: '4%, or 6% once 15 years are completed' }
];

export const employmentProvince = (code) =>
  employmentProvinces.find((p) => p.code === code) ?? employmentProvinces.find((p) => p.code === 'NS');

// The company's province when payroll supports it, else Nova Scotia.
export const defaultProvince = (companyProvince) =>
  employmentProvinces.some((p) => p.code === companyProvince) ? companyProvince : 'NS';

export const dentalCodes = [
  { code: 1, label: 'Not eligible for any dental coverage' },
  { code: 2, label: 'Employee only' },
  { code: 3, label: 'Employee, spouse and dependent children' },
  { code: 4, label: 'Employee and spouse' },
  { code: 5, label: 'Employee and dependent children' }
];

export const messages = {
  rateAndHours: 'Enter the pay rate and hours as numbers, like 18.50 and 80.',
  claims: 'Enter TD1 claims and the vacation rate as numbers, or leave them blank.',
  extraTax: 'Enter the extra tax per pay as an amount, like 50, or leave it blank.',
  held: 'Enter the amount to hold back each pay as an amount, like 100, or leave it blank.'
};

const textKeys = [
  'firstName',
  'lastName',
  'sin',
  'birthDate',
  'hireDate',
  'terminationDate',
  'addressLine1',
  'addressLine2',
  'city',
  'postalCode',
  'email',
  'phone',
  'occupation',
  'heldNote'
];

// The form of a new employee.
export function newEmployeeForm(companyProvince, today) {
  const province = defaultProvince(companyProvince);
  const form = Object.fromEntries(textKeys.map((k) => [k, '']));
  return {
    ...form,
    id: null,
    hireDate: today,
    province,
    addressProvince: province,
    payFrequency: 'biweekly',
    payType: 'hourly',
    payRate: '',
    defaultHours: '',
    federalClaim: '',
    provincialClaim: '',
    vacationRate: '',
    vacationPayMode: 'each_pay',
    extraTax: '',
    held: '',
    cppExempt: false,
    eiExempt: false,
    dentalBenefitsCode: 1,
    loaded: null
  };
}

const optionalCents = (cents) => (cents == null ? '' : centsToInput(cents));
const blankIfZero = (cents) => (cents ? centsToInput(cents) : '');

// The form filled with a stored employee.
export function employeeForm(employee, companyProvince) {
  const form = Object.fromEntries(textKeys.map((k) => [k, employee[k] ?? '']));
  return {
    ...form,
    id: employee.id,
    province: employee.province,
    addressProvince: employee.addressProvince ?? defaultProvince(companyProvince),
    payFrequency: employee.payFrequency,
    payType: employee.payType,
    payRate: centsToInput(employee.payRateCents),
    defaultHours: hoursText(employee.defaultHours),
    federalClaim: optionalCents(employee.federalClaimCents),
    provincialClaim: optionalCents(employee.provincialClaimCents),
    vacationRate: employee.vacationRateBp == null ? '' : hoursText(employee.vacationRateBp),
    vacationPayMode: employee.vacationPayMode,
    extraTax: blankIfZero(employee.extraTaxCents),
    held: blankIfZero(employee.heldCents),
    cppExempt: employee.cppExempt,
    eiExempt: employee.eiExempt,
    dentalBenefitsCode: employee.dentalBenefitsCode,
    loaded: { heldCents: employee.heldCents, heldNote: employee.heldNote }
  };
}

// While the employee is new, salaried staff default to paid time off.
export function withPayType(form, payType) {
  if (form.id != null) return { ...form, payType };
  return { ...form, payType, vacationPayMode: payType === 'salary' ? 'time_off' : 'each_pay' };
}

const trimmedOrNull = (text) => {
  const t = String(text ?? '').trim();
  return t === '' ? null : t;
};
const blank = (text) => String(text ?? '').trim() === '';
// Blank is none; otherwise hundredths, or undefined when the entry isn't a number.
const optionalEntry = (text) => (blank(text) ? null : (parseEntry(text) ?? undefined));

// The record to save, or the message to show without calling anything.
export function employeeToSave(form, heldPayOn) {
  const payRateCents = parseEntry(form.payRate);
  const defaultHours = parseEntry(form.defaultHours);
  if (payRateCents === null || defaultHours === null) return { error: messages.rateAndHours };
  const federalClaimCents = optionalEntry(form.federalClaim);
  const provincialClaimCents = optionalEntry(form.provincialClaim);
  const vacationRateBp = optionalEntry(form.vacationRate);
  if ([federalClaimCents, provincialClaimCents, vacationRateBp].includes(undefined)) return { error: messages.claims };
  const extraTaxCents = parseEntry(form.extraTax);
  if (extraTaxCents === null || extraTaxCents < 0) return { error: messages.extraTax };
  let heldCents = form.loaded?.heldCents ?? 0;
  let heldNote = form.loaded?.heldNote ?? '';
  if (heldPayOn) {
    heldCents = parseEntry(form.held);
    if (heldCents === null || heldCents < 0) return { error: messages.held };
    heldNote = form.heldNote;
  }
  return {
    employee: {
      id: form.id,
      firstName: form.firstName,
      lastName: form.lastName,
      sin: trimmedOrNull(form.sin),
      birthDate: trimmedOrNull(form.birthDate),
      hireDate: form.hireDate,
      terminationDate: trimmedOrNull(form.terminationDate),
      addressLine1: trimmedOrNull(form.addressLine1),
      addressLine2: trimmedOrNull(form.addressLine2),
      city: trimmedOrNull(form.city),
      addressProvince: trimmedOrNull(form.addressProvince),
      postalCode: trimmedOrNull(form.postalCode),
      email: trimmedOrNull(form.email),
      phone: trimmedOrNull(form.phone),
      province: form.province,
      payFrequency: form.payFrequency,
      payType: form.payType,
      payRateCents,
      defaultHours,
      federalClaimCents,
      provincialClaimCents,
      vacationRateBp,
      vacationPayMode: form.vacationPayMode,
      cppExempt: Boolean(form.cppExempt),
      eiExempt: Boolean(form.eiExempt),
      dentalBenefitsCode: Number(form.dentalBenefitsCode),
      occupation: trimmedOrNull(form.occupation),
      extraTaxCents,
      heldCents,
      heldNote
    }
  };
}
