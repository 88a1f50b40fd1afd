// The setup questions' logic: steps, progress, checks, and what Finish sends.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  checkStep,
  finishCalls,
  finishDetails,
  initialAnswers,
  modulesToEnable,
  nextStep,
  nextSteps,
  payrollProvinceNames,
  previousStep,
  progress,
  rateText,
  stepList
} from '../src/lib/setup/steps.js';

const newCompany = { name: 'Acme', setupDone: false, modules: ['purchases'], fiscalYearStartMonth: 1 };
const answered = (over = {}) => ({ ...initialAnswers(newCompany), ...over });

test('a first setup starts the module questions unanswered; a reopened one from the modules', () => {
  const first = initialAnswers(newCompany);
  assert.equal(first.keepsBills, null);
  assert.equal(first.gstRegistered, 'no');
  assert.equal(checkStep('bills', first, newCompany), 'Choose an answer to carry on.');
  const again = initialAnswers({ ...newCompany, setupDone: true, modules: ['sales_tax', 'purchases'] });
  assert.deepEqual([again.keepsBills, again.sendsInvoices, again.gstRegistered], ['yes', 'no', 'yes']);
});

test('steps follow the answers; progress and the question counter', () => {
  const none = stepList(answered({ gstRegistered: 'no', keepsBills: 'no', paysEmployees: 'no' }));
  assert.equal(none.length, 10);
  assert.equal(none.at(-1), 'summary');
  assert.deepEqual(progress(none, 'province'), { percent: 11, question: 1, questions: 8 });
  assert.deepEqual(progress(none, 'welcome'), { percent: 0, question: null, questions: 8 });
  assert.equal(progress(none, 'summary').percent, 100);

  const all = stepList(answered({ gstRegistered: 'yes', keepsBills: 'yes', paysEmployees: 'yes' }));
  assert.deepEqual(all, [
    'welcome',
    'province',
    'address',
    'structure',
    'year',
    'invoices',
    'gst',
    'gstDetails',
    'bills',
    'inventory',
    'scanning',
    'payroll',
    'payrollDetails',
    'summary'
  ]);
  assert.equal(progress(all, 'bills').questions, 12);
  assert.equal(nextStep(all, 'summary'), 'summary');
  assert.equal(previousStep(all, 'welcome'), 'welcome');
  assert.equal(nextStep(all, 'gst'), 'gstDetails');
  assert.equal(payrollProvinceNames, 'Nova Scotia, New Brunswick, Prince Edward Island and Newfoundland and Labrador');
});

test('checks of province, address and the two numbers', () => {
  const cases = [
    ['province', {}, {}, 'Choose where your business is.'],
    ['province', { province: 'NS' }, {}, ''],
    ['address', { postalCode: ' b3h 4r2 ' }, {}, ''],
    ['address', { postalCode: '12345' }, {}, 'Postal code should look like A1A 1A1.'],
    ['address', { email: ' a@b.ca ' }, {}, ''],
    ['address', { email: 'a@b' }, {}, "That email address doesn't look right."],
    ['address', { email: 'a b@c.d' }, {}, "That email address doesn't look right."],
    ['gstDetails', { gstHstNumber: '' }, {}, ''],
    ['gstDetails', { gstHstNumber: '123456789 rt 0001' }, {}, ''],
    [
      'gstDetails',
      { gstHstNumber: '123456789RT001' },
      {},
      'Your GST/HST number should look like 123456789 RT 0001: your 9-digit business number, RT, then 4 digits.'
    ],
    [
      'gstDetails',
      { gstHstNumber: '123456789RT0001' },
      { businessNumber: '987654321' },
      'Your GST/HST number should start with your business number, 987654321.'
    ],
    [
      'gstDetails',
      { gstHstNumber: '123456789RT0001', payrollNumber: '987654321RP0001' },
      {},
      'This should start with the same 9 digits as your payroll number.'
    ],
    [
      'payrollDetails',
      { payrollNumber: '123456789RP0001', gstHstNumber: '987654321RT0001', gstRegistered: 'yes' },
      {},
      'This should start with the same 9 digits as your GST/HST number.'
    ],
    [
      'payrollDetails',
      { payrollNumber: '123456789RP0001', gstHstNumber: '987654321RT0001', gstRegistered: 'no' },
      {},
      ''
    ],
    [
      'payrollDetails',
      { payrollNumber: '123456789RT0001' },
      {},
      'Your Payroll number should look like 123456789 RP 0001: your 9-digit business number, RP, then 4 digits.'
    ],
    ['year', {}, {}, '']
  ];
  for (const [step, over, company, message] of cases)
    assert.equal(
      checkStep(step, answered(over), { ...newCompany, ...company }),
      message,
      `${step} ${JSON.stringify(over)}`
    );
});

test('modules, summary steps and the rate text', () => {
  assert.deepEqual(modulesToEnable(answered({ keepsBills: 'no', buysToResell: 'yes', gstRegistered: 'unsure' })), []);
  assert.deepEqual(
    modulesToEnable(
      answered({
        gstRegistered: 'yes',
        keepsBills: 'yes',
        sendsInvoices: 'yes',
        buysToResell: 'yes',
        scansInvoices: 'yes',
        paysEmployees: 'yes'
      })
    ),
    ['sales_tax', 'purchases', 'sales', 'inventory', 'invoice_scanning', 'payroll']
  );
  assert.equal(nextSteps(answered({})).length, 2);
  assert.match(nextSteps(answered({ businessStructure: 'partnership' }))[0], /Owner's Draws/);
  const codes = [
    { code: 'GST', rateBp: 500 },
    { code: 'HST-NS', rateBp: 1400 }
  ];
  assert.equal(rateText('AB', codes), 'GST at 5%');
  assert.equal(rateText('NS', codes), 'HST at 14%');
  assert.equal(rateText('ON', codes), '');
  assert.equal(rateText('NS', []), '');
});

test('Finish: the details sent, and the calls in order', () => {
  const company = {
    ...newCompany,
    legalName: 'Acme Ltd.',
    website: 'acme.ca',
    businessNumber: null,
    gstHstNumber: 'OLD'
  };
  const answers = answered({
    province: 'NS',
    gstRegistered: 'yes',
    gstHstNumber: '123456789 rt 0001',
    keepsBills: 'no',
    paysEmployees: 'no',
    payrollNumber: '555',
    businessStructure: 'corporation',
    fiscalYearStartMonth: '4'
  });
  const details = finishDetails(answers, company);
  assert.deepEqual(Object.keys(details).length, 16);
  assert.equal(details.gstHstNumber, '123456789RT0001');
  assert.equal(details.businessNumber, '123456789');
  assert.equal(details.payrollNumber, null, 'not paying employees keeps the stored payroll number (none)');
  assert.equal(details.legalName, 'Acme Ltd.');
  assert.equal(details.fiscalYearStartMonth, 4);
  const noGst = finishDetails({ ...answers, gstRegistered: 'no' }, company);
  assert.equal(noGst.gstHstNumber, 'OLD');

  const names = (a) => finishCalls(a, company, {}).map(([name]) => name);
  assert.deepEqual(names(answers), ['update_company_details', 'set_modules', 'set_gst_hst_frequency', 'finish_setup']);
  assert.deepEqual(names({ ...answers, gstRegistered: 'unsure' }), [
    'update_company_details',
    'set_modules',
    'finish_setup'
  ]);
});
