// Payroll set up through the host's commands for the payroll screens' tests.
import assert from 'node:assert/strict';
import { openCompany, scriptCommands } from './harness.js';

export async function ok(host, cmd, args = {}) {
  const answer = await host.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

export async function payrollCompany(host, { structure = null, modules = ['payroll'], details = {} } = {}) {
  await openCompany(host, 'Harbour Bakery', { modules });
  if (structure || Object.keys(details).length > 0) {
    const info = await ok(host, 'current_company');
    await ok(host, 'update_company_details', {
      details: { name: info.name, fiscalYearStartMonth: 1, businessStructure: structure, province: 'NS', ...details }
    });
  }
}

export const employee = (fields) => ({
  firstName: 'Ann',
  lastName: 'Lee',
  hireDate: '2025-06-01',
  province: 'NS',
  payFrequency: 'biweekly',
  payType: 'hourly',
  payRateCents: 1825,
  defaultHours: 8000,
  vacationPayMode: 'each_pay',
  cppExempt: false,
  eiExempt: false,
  dentalBenefitsCode: 1,
  ...fields
});

// A run made and posted with everyone's usual hours; answers its id.
export async function postedRun(host, run) {
  const id = await ok(host, 'create_pay_run', { run });
  await ok(host, 'post_pay_run', { id });
  return id;
}

// Every confirmation is answered with `answer.next`; each question is kept.
export async function answerConfirmations(page, answer) {
  const calls = await scriptCommands(page, {
    'plugin:dialog|message': () => ({ ok: answer.next })
  });
  return () => calls.filter((c) => c.cmd === 'plugin:dialog|message').map((c) => c.args);
}

// Runs the action and waits until the page has the answer of the command it sends.
export async function answered(page, cmd, action) {
  const response = page.waitForResponse(
    (r) => r.url().endsWith('/__invoke') && JSON.parse(r.request().postData() ?? '{}').cmd === cmd
  );
  await action();
  await response;
  await page.waitForTimeout(100);
}
