// The setup questions as plain functions of the answers: which steps there are, the
// progress, each step's check, and what Finish stores.
import { moduleRegistry } from '../modules.js';
import { defaultTaxCode, isOwnerManaged, percentText } from '../labels.js';

// The provinces whose payroll the program computes, in the payroll screens' order.
export const payrollProvinces = [
  { code: 'NS', name: 'Nova Scotia' },
  { code: 'NB', name: 'New Brunswick' },
  { code: 'PE', name: 'Prince Edward Island' },
  { code: 'NL', name: 'Newfoundland and Labrador' }
];

// "Nova Scotia, New Brunswick, Prince Edward Island and Newfoundland and Labrador"
export function joinNames(names) {
  if (names.length < 2) return names.join('');
  return `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

export const payrollProvinceNames = joinNames(payrollProvinces.map((p) => p.name));

export function isPayrollProvince(code) {
  return payrollProvinces.some((p) => p.code === code);
}

export const filingFrequencies = [
  { value: 'monthly', label: 'Monthly' },
  { value: 'quarterly', label: 'Quarterly' },
  { value: 'annual', label: 'Annually' }
];

const yesNo = (enabled) => (enabled ? 'yes' : 'no');

// The answers the questions start from. Module answers come from the company's modules
// only once setup is done; a first setup starts them unanswered (null).
export function initialAnswers(company) {
  const done = Boolean(company?.setupDone);
  const on = (key) => Boolean(company?.modules?.includes(key));
  const moduleAnswer = (key) => (done ? yesNo(on(key)) : null);
  return {
    province: company?.province ?? '',
    addressLine1: company?.addressLine1 ?? '',
    city: company?.city ?? '',
    postalCode: company?.postalCode ?? '',
    phone: company?.phone ?? '',
    email: company?.email ?? '',
    businessStructure: company?.businessStructure ?? null,
    fiscalYearStartMonth: company?.fiscalYearStartMonth ?? 1,
    sendsInvoices: moduleAnswer('sales'),
    gstRegistered: on('sales_tax') ? 'yes' : 'no',
    gstHstNumber: company?.gstHstNumber ?? '',
    filingFrequency: 'annual',
    keepsBills: moduleAnswer('purchases'),
    buysToResell: moduleAnswer('inventory'),
    scansInvoices: moduleAnswer('invoice_scanning'),
    paysEmployees: moduleAnswer('payroll'),
    payrollNumber: company?.payrollNumber ?? ''
  };
}

export function stepList(answers) {
  const steps = ['welcome', 'province', 'address', 'structure', 'year', 'invoices', 'gst'];
  if (answers.gstRegistered === 'yes') steps.push('gstDetails');
  steps.push('bills');
  if (answers.keepsBills === 'yes') steps.push('inventory', 'scanning');
  steps.push('payroll');
  if (answers.paysEmployees === 'yes') steps.push('payrollDetails');
  steps.push('summary');
  return steps;
}

// { percent, question, questions }: the bar's width and "Question {} of {}" (null on
// welcome and summary).
export function progress(steps, step) {
  const i = Math.max(0, steps.indexOf(step));
  const n = steps.length;
  const percent = n > 1 ? Math.round((i / (n - 1)) * 100) : 0;
  const counted = step !== 'welcome' && step !== 'summary';
  return { percent, question: counted ? i : null, questions: n - 2 };
}

export function nextStep(steps, step) {
  const i = steps.indexOf(step);
  return steps[Math.min(i + 1, steps.length - 1)] ?? steps[0];
}

export function previousStep(steps, step) {
  const i = steps.indexOf(step);
  return steps[Math.max(i - 1, 0)] ?? steps[0];
}

// White space removed, upper-cased.
export function compact(text) {
  return String(text ?? '')
    .replace(/\s+/g, '')
    .toUpperCase();
}

const postalPattern = /^[A-Z][0-9][A-Z][0-9][A-Z][0-9]$/;
const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function numberCheck(number, tag, label, company, otherNumber) {
  const n = compact(number);
  if (!n) return '';
  if (!new RegExp(`^[0-9]{9}${tag}[0-9]{4}$`).test(n))
    return `Your ${label} number should look like 123456789 ${tag} 0001: your 9-digit business number, ${tag}, then 4 digits.`;
  const bn = company?.businessNumber ?? '';
  if (bn) {
    if (!n.startsWith(bn)) return `Your ${label} number should start with your business number, ${bn}.`;
    return '';
  }
  const other = compact(otherNumber);
  if (other && other.slice(0, 9) !== n.slice(0, 9))
    return `This should start with the same 9 digits as your ${tag === 'RT' ? 'payroll' : 'GST/HST'} number.`;
  return '';
}

const answerOfStep = {
  structure: 'businessStructure',
  invoices: 'sendsInvoices',
  gst: 'gstRegistered',
  bills: 'keepsBills',
  inventory: 'buysToResell',
  scanning: 'scansInvoices',
  payroll: 'paysEmployees'
};

// The message that keeps the user on a step, or ''.
export function checkStep(step, answers, company) {
  if (step === 'province') return answers.province ? '' : 'Choose where your business is.';
  if (answerOfStep[step]) {
    const answer = answers[answerOfStep[step]];
    return answer === null || answer === undefined || answer === '' ? 'Choose an answer to carry on.' : '';
  }
  if (step === 'address') {
    const postal = compact(answers.postalCode);
    if (postal && !postalPattern.test(postal)) return 'Postal code should look like A1A 1A1.';
    const email = String(answers.email ?? '').trim();
    if (email && !emailPattern.test(email)) return "That email address doesn't look right.";
    return '';
  }
  if (step === 'gstDetails') return numberCheck(answers.gstHstNumber, 'RT', 'GST/HST', company, answers.payrollNumber);
  if (step === 'payrollDetails') {
    const other = answers.gstRegistered === 'yes' ? answers.gstHstNumber : '';
    return numberCheck(answers.payrollNumber, 'RP', 'Payroll', company, other);
  }
  return '';
}

export function addressBlank(answers) {
  return ['addressLine1', 'city', 'postalCode', 'phone', 'email'].every((k) => !String(answers[k] ?? '').trim());
}

// The feature modules Finish turns on, in registry order. Hold Pay is never among them.
export function modulesToEnable(answers) {
  const wanted = new Set();
  if (answers.gstRegistered === 'yes') wanted.add('sales_tax');
  if (answers.keepsBills === 'yes') wanted.add('purchases');
  if (answers.sendsInvoices === 'yes') wanted.add('sales');
  if (answers.keepsBills === 'yes' && answers.buysToResell === 'yes') wanted.add('inventory');
  if (answers.keepsBills === 'yes' && answers.scansInvoices === 'yes') wanted.add('invoice_scanning');
  if (answers.paysEmployees === 'yes') wanted.add('payroll');
  return moduleRegistry.map((m) => m.key).filter((k) => wanted.has(k));
}

export const summaryTexts = {
  sales_tax: 'Add GST/HST to your sales, claim it back on purchases, and get your return ready.',
  purchases: 'Enter bills and receipts from suppliers and see what you owe.',
  sales: 'Send invoices and track who has paid you.',
  inventory: 'Keep track of the products you buy to resell.',
  invoice_scanning: 'Take a photo of a supplier invoice and have it filled in for you.',
  payroll: 'Pay employees with deductions worked out, print pay stubs and get T4s ready.'
};

export function nextSteps(answers) {
  const steps = [];
  if (answers.paysEmployees === 'yes') steps.push('Add your employees under Payroll › Employees.');
  if (answers.keepsBills === 'yes' && answers.scansInvoices === 'yes')
    steps.push('Add your AI key in Settings › Invoice Scanning so scanning can read your invoices.');
  if (answers.sendsInvoices === 'yes')
    steps.push('Check your invoice numbers, and connect Stripe if you want online payments, in Settings › Invoicing.');
  if (isOwnerManaged(answers.businessStructure))
    steps.push("Record money you take out for yourself under Accounting › Owner's Draws, not as wages or expenses.");
  steps.push('Moving from QuickBooks Online or Wave? Bring your accounts and balances across with Settings › Import.');
  steps.push('Not sure where to start? Help, at the bottom of the menu, explains each screen.');
  return steps;
}

// "HST at 14%" for the province's default tax code among the codes listed, or ''.
export function rateText(province, taxCodes) {
  const code = defaultTaxCode(province || null);
  const found = (taxCodes ?? []).find((t) => t.code === code);
  if (!found) return '';
  return `${code.startsWith('HST') ? 'HST' : 'GST'} at ${percentText(found.rateBp)}%`;
}

const orNull = (text) => {
  const t = String(text ?? '');
  return t === '' ? null : t;
};

// The CompanyDetails record that Finish sends, all sixteen fields.
export function finishDetails(answers, company) {
  const gst = answers.gstRegistered === 'yes' ? compact(answers.gstHstNumber) : (company?.gstHstNumber ?? '');
  const payroll = answers.paysEmployees === 'yes' ? compact(answers.payrollNumber) : (company?.payrollNumber ?? '');
  const businessNumber = company?.businessNumber || gst.slice(0, 9) || payroll.slice(0, 9) || null;
  return {
    name: company?.name ?? '',
    legalName: company?.legalName ?? null,
    businessNumber,
    gstHstNumber: orNull(gst),
    payrollNumber: orNull(payroll),
    provincialRegistryId: company?.provincialRegistryId ?? null,
    addressLine1: answers.addressLine1,
    addressLine2: company?.addressLine2 ?? null,
    city: answers.city,
    province: answers.province,
    postalCode: answers.postalCode,
    phone: answers.phone,
    email: answers.email,
    website: company?.website ?? null,
    fiscalYearStartMonth: Number(answers.fiscalYearStartMonth),
    businessStructure: answers.businessStructure
  };
}

// The calls of Finish, in order: [name, run]. A failure stops the rest.
export function finishCalls(answers, company, { updateDetails, setModules, setFrequency, finishSetup }) {
  const modules = modulesToEnable(answers);
  const calls = [
    ['update_company_details', () => updateDetails(finishDetails(answers, company))],
    ['set_modules', () => setModules(modules)]
  ];
  if (modules.includes('sales_tax')) calls.push(['set_gst_hst_frequency', () => setFrequency(answers.filingFrequency)]);
  calls.push(['finish_setup', () => finishSetup()]);
  return calls;
}
