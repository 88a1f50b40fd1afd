// The payroll screens: employees and their form, a pay run from its proposed dates to its
// printed stubs and void, and held pay from a hold to its giving back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { formatMoney } from '../../pages/src/lib/money.js';
import { artifactPath } from './books.js';
import { browserSuite, screenshot, scriptCommands } from './harness.js';
import { answerConfirmations, answered, employee, ok, payrollCompany } from './payroll_books.js';

const withHost = browserSuite();

const january = { payFrequency: 'biweekly', periodStart: '2026-01-01', periodEnd: '2026-01-14', payDate: '2026-01-19' };
const february = {
  payFrequency: 'biweekly',
  periodStart: '2026-01-15',
  periodEnd: '2026-01-28',
  payDate: '2026-02-02'
};

const stubPanel = (page, name) => page.getByRole('region', { name, exact: true });

test('employees are added on the form, refused entries keep what was typed, and former ones are hidden', () =>
  withHost(async (host, page) => {
    await payrollCompany(host, { structure: 'sole_proprietorship' });
    await page.clock.setFixedTime(new Date('2026-01-26T12:00:00'));
    await page.goto(`${host.url}/payroll/employees`);
    await page.getByText('No employees yet. Add your first employee to start running payroll.').waitFor();
    await page.getByText("As a sole proprietor, you can't be on your own payroll.", { exact: false }).waitFor();
    assert.equal(
      await page.getByRole('note').getByRole('link', { name: "Owner's Draws" }).getAttribute('href'),
      '/owner-draws'
    );
    await screenshot(page, 'payroll-employees-empty.png');

    await page.getByRole('link', { name: 'Add employee' }).click();
    await page.getByRole('heading', { name: 'Add Employee' }).waitFor();
    assert.equal(await page.getByLabel('Hire date').inputValue(), '2026-01-26');
    assert.equal(await page.getByLabel('Province of employment').locator('option:checked').innerText(), 'Nova Scotia');
    await page
      .getByText('Blank uses the Nova Scotia minimum: 4%, or 6% once 7 years are completed (from the 8th year).')
      .waitFor();
    await page.getByLabel('First name').fill('Ann');
    await page.getByLabel('Last name').fill('Lee');
    await page.getByLabel('Social insurance number').fill('046 454 287');
    await page.getByLabel('Hourly rate').fill('18.255');
    await page.getByLabel('Usual hours per pay period').fill('80');
    await page.getByRole('button', { name: 'Add employee' }).click();
    await page.getByText('Enter the pay rate and hours as numbers, like 18.50 and 80.').waitFor();
    await screenshot(page, 'payroll-employee-entry-refused.png');

    await page.getByLabel('Hourly rate').fill('18.25');
    await page.getByRole('button', { name: 'Add employee' }).click();
    await page.getByText("That social insurance number isn't valid. Check for a typo.").waitFor();
    assert.equal(await page.getByLabel('First name').inputValue(), 'Ann');
    assert.equal(await page.getByLabel('Hourly rate').inputValue(), '18.25');
    await screenshot(page, 'payroll-employee-sin-refused.png');
    await page.getByLabel('Social insurance number').fill('046 454 286');
    await page.getByRole('button', { name: 'Add employee' }).click();
    await page.getByRole('heading', { name: 'Employees' }).waitFor();

    await page.getByRole('link', { name: 'Add employee' }).click();
    await page.getByLabel('First name').fill('Bo');
    await page.getByLabel('Last name').fill('Chen');
    await page.getByLabel('Salary', { exact: true }).check();
    assert.equal(await page.getByLabel('Paid time off at regular salary (no vacation pay)').isChecked(), true);
    await page.getByLabel('Annual salary').fill('52,000');
    await page.getByLabel('Province of employment').selectOption('NB');
    await page.getByLabel('New Brunswick TD1NB total claim').waitFor();
    await page.getByText('Blank uses the New Brunswick minimum: 4%, or 6% once 8 years are completed.').waitFor();
    await screenshot(page, 'payroll-employee-form.png');
    await page.getByRole('button', { name: 'Add employee' }).click();
    await page.getByRole('heading', { name: 'Employees' }).waitFor();

    const saved = await ok(host, 'list_employees');
    assert.deepEqual(
      saved.map((e) => [e.lastName, e.sin, e.payType, e.payRateCents, e.defaultHours, e.province, e.vacationPayMode]),
      [
        ['Chen', null, 'salary', 5200000, 0, 'NB', 'time_off'],
        ['Lee', '046454286', 'hourly', 1825, 8000, 'NS', 'each_pay']
      ]
    );
    await ok(host, 'save_employee', {
      employee: employee({ firstName: 'Cy', lastName: 'Adams', terminationDate: '2025-12-31' })
    });
    await page.reload();
    const rows = page.locator('tbody tr');
    await page.getByRole('link', { name: 'Chen, Bo' }).waitFor();
    assert.deepEqual(await rows.allInnerTexts(), [
      'Chen, Bo\tEvery two weeks\t$52,000.00/yr\t2026-01-26',
      'Lee, Ann\tEvery two weeks\t$18.25/hr\t2026-01-26'
    ]);
    await page.getByLabel('Show former employees (1)').check();
    await page.getByText('(left 2025-12-31)').waitFor();
    assert.equal(await rows.count(), 3);
    await screenshot(page, 'payroll-employees.png');

    await page.getByRole('link', { name: 'Lee, Ann' }).click();
    await page.getByRole('heading', { name: 'Ann Lee' }).waitFor();
    assert.equal(await page.getByLabel('Social insurance number').inputValue(), '046454286');
    assert.equal(await page.getByLabel('Usual hours per pay period').inputValue(), '80');
    await page.getByRole('button', { name: 'Save changes' }).waitFor();
    await screenshot(page, 'payroll-employee.png');
  }));

test('a pay run is proposed after the last, edited, posted after a Cancel, printed and voided', () =>
  withHost(async (host, page) => {
    await payrollCompany(host);
    await ok(host, 'save_employee', { employee: employee({}) });
    await ok(host, 'save_employee', {
      employee: employee({
        firstName: 'Bo',
        lastName: 'Chen',
        payType: 'salary',
        payRateCents: 5200000,
        defaultHours: 0,
        vacationPayMode: 'time_off'
      })
    });
    const first = await ok(host, 'create_pay_run', { run: january });
    await ok(host, 'post_pay_run', { id: first });

    const answer = { next: 'Cancel' };
    const asked = await answerConfirmations(page, answer);
    await page.clock.setFixedTime(new Date('2026-01-26T12:00:00'));
    await page.goto(`${host.url}/payroll`);
    await page.getByRole('link', { name: 'January 19, 2026' }).waitFor();
    await page.getByRole('button', { name: 'New pay run' }).click();
    const field = (label) => page.getByLabel(label, { exact: true });
    assert.equal(await page.getByLabel('Pay schedule').locator('option:checked').innerText(), 'Every two weeks');
    assert.deepEqual(
      [
        await field('Period starts').inputValue(),
        await field('Period ends').inputValue(),
        await field('Pay date').inputValue()
      ],
      ['2026-01-15', '2026-01-28', '2026-02-02']
    );
    await screenshot(page, 'payroll-new-run.png');
    await field('Period starts').fill('2026-01-16');
    assert.equal(await field('Period ends').inputValue(), '2026-01-29');
    assert.equal(await field('Pay date').inputValue(), '2026-02-02');
    await field('Period starts').fill('2026-01-15');
    await page.getByRole('button', { name: 'Start pay run' }).click();
    await page.getByRole('heading', { name: 'Pay run for February 2, 2026' }).waitFor();
    const runId = Number(page.url().split('/').at(-1));
    await page
      .getByText(
        'In Nova Scotia, overtime of at least 1½ times the regular wage is owed for hours over 48 in a week.',
        {
          exact: false
        }
      )
      .waitFor();

    const ann = stubPanel(page, 'Ann Lee');
    const bo = stubPanel(page, 'Bo Chen');
    await ann.getByRole('button', { name: '+ Add overtime, holiday pay, bonus…' }).click();
    assert.equal(await ann.getByLabel('Rate 2').inputValue(), '27.38');
    await ann.getByLabel('Hours 2').fill('4');
    await ann.getByLabel('Hours 2').blur();
    await ann.getByText('$109.52').waitFor();
    await ann.getByLabel('Rate 1').fill('18.255');
    await ann.getByLabel('Rate 1').blur();
    await page.getByText('Ann Lee, line 1: enter hours, rates and amounts as numbers.').waitFor();
    await ann.getByLabel('Rate 1').fill('18.25');
    await ann.getByLabel('Rate 1').blur();
    await page.getByText('Ann Lee, line 1: enter hours, rates and amounts as numbers.').waitFor({ state: 'detached' });

    await bo.getByRole('button', { name: '+ Add overtime, holiday pay, bonus…' }).click();
    assert.equal(await bo.getByLabel('Earnings type 2').locator('option:checked').innerText(), 'Bonus');
    await bo.getByLabel('Amount 2').fill('500');
    await bo.getByLabel('Amount 2').blur();
    await bo.getByText('$2,500.00').waitFor();

    await ann.getByLabel('Extra tax').fill('-5');
    await ann.getByLabel('Extra tax').blur();
    await page.getByText('Ann Lee: enter the extra tax as an amount, like 50, or 0 for none.').waitFor();
    await ann.getByLabel('Extra tax').fill('50');
    await answered(page, 'set_pay_stub_extra_tax', () => ann.getByLabel('Extra tax').blur());
    await page
      .getByText('Ann Lee: enter the extra tax as an amount, like 50, or 0 for none.')
      .waitFor({ state: 'detached' });

    const draft = await ok(host, 'get_pay_run', { id: runId });
    const annStub = draft.stubs.find((s) => s.employeeName === 'Ann Lee');
    assert.deepEqual(
      annStub.lines.filter((l) => l.kind !== 'vacation').map((l) => [l.kind, l.hours, l.rateCents, l.amountCents]),
      [
        ['regular', 8000, 1825, 146000],
        ['overtime', 400, 2738, 10952]
      ]
    );
    assert.equal(annStub.current.extraTaxCents, 5000);
    const t = draft.totals;
    const deductions =
      t.cppCents + t.cpp2Cents + t.eiCents + t.federalTaxCents + t.provincialTaxCents + t.extraTaxCents;
    const employer = t.employerCppCents + t.employerCpp2Cents + t.employerEiCents;
    const totals = page.getByLabel('Totals');
    const figure = (label) => totals.locator('.row').filter({ hasText: label }).locator('span').last().innerText();
    assert.equal(await figure('Remit to CRA'), formatMoney(deductions + employer));
    assert.equal(await figure('Net pay to employees'), formatMoney(t.netCents));
    await screenshot(page, 'payroll-run-draft.png');

    await page.getByRole('button', { name: 'Post pay run' }).click();
    await page.waitForTimeout(300);
    assert.deepEqual(asked().at(-1), {
      message: 'Posting records this payroll in your books and locks the pay run. Continue?',
      title: 'Bexlor Accounting',
      kind: 'warning',
      buttons: { OkCancelCustom: ['Yes', 'Cancel'] }
    });
    assert.equal((await ok(host, 'get_pay_run', { id: runId })).run.status, 'draft');
    assert.equal(await page.getByRole('button', { name: 'Post pay run' }).isEnabled(), true);
    answer.next = 'Yes';
    await page.getByRole('button', { name: 'Post pay run' }).click();
    await page.getByRole('link', { name: 'Print pay stubs' }).waitFor();
    assert.equal(await ann.getByLabel('Hours 1').count(), 0);
    await screenshot(page, 'payroll-run-posted.png');

    await page.getByRole('link', { name: 'Print pay stubs' }).click();
    await page.getByRole('article', { name: 'Pay stub for Bo Chen' }).waitFor();
    await screenshot(page, 'payroll-stubs.png');
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.getByRole('button', { name: 'Print' }).isVisible(), false);
    const pdf = artifactPath('payroll-stubs.pdf');
    await page.pdf({ path: pdf, format: 'Letter', printBackground: true });
    await page.emulateMedia({ media: 'screen' });

    const posted = await ok(host, 'get_pay_run', { id: runId });
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+2$/mu);
    assert.match(info, /^Page size:\s+612 x 792 pts/mu);
    posted.stubs.forEach((stub, i) => {
      const text = execFileSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), pdf, '-'], {
        encoding: 'utf8'
      });
      assert.match(text, new RegExp(stub.employeeName), `page ${i + 1}`);
      assert.match(text, /Statement of Earnings/u);
      assert.match(text, /Pay date: February 2, 2026/u);
      const row = (label) => text.split('\n').find((l) => l.trim().startsWith(label)) ?? '';
      assert.match(
        row('CPP '),
        new RegExp(`${esc(formatMoney(stub.current.cppCents))}\\s+${esc(formatMoney(stub.ytd.cppCents))}`)
      );
      assert.match(
        row('EI '),
        new RegExp(`${esc(formatMoney(stub.current.eiCents))}\\s+${esc(formatMoney(stub.ytd.eiCents))}`)
      );
      assert.match(row('Federal income tax'), new RegExp(esc(formatMoney(stub.ytd.federalTaxCents))));
      assert.match(text, new RegExp(`Gross pay\\s+${esc(formatMoney(stub.current.grossCents))}`));
      assert.match(text, new RegExp(`Gross year to date: ${esc(formatMoney(stub.ytd.grossCents))}`));
      assert.match(text, new RegExp(esc(formatMoney(stub.current.netCents))));
      assert.equal(stub.ytd.cpp2Cents, 0);
      assert.doesNotMatch(text, /CPP2/u);
      assert.equal(/Extra income tax/u.test(text), stub.ytd.extraTaxCents > 0, `extra tax row of ${stub.employeeName}`);
      assert.doesNotMatch(text, /Back to pay run|Print/u);
    });

    await page.getByRole('link', { name: '← Back to pay run' }).click();
    await page.getByRole('button', { name: 'Void pay run' }).click();
    await page.getByText('This pay run was voided.', { exact: false }).waitFor();
    assert.match(asked().at(-1).message, /^Voiding reverses this pay run in your books/u);
    assert.equal(await page.getByRole('button', { name: 'Void pay run' }).count(), 0);
    await screenshot(page, 'payroll-run-voided.png');
    await page.goto(`${host.url}/payroll`);
    await page.getByRole('link', { name: 'February 2, 2026' }).waitFor();
    assert.equal(await page.locator('tr.pr-struck').count(), 1);
    await screenshot(page, 'payroll-runs.png');
  }));

const esc = (text) => text.replace(/[$()]/gu, '\\$&');

test('pay is held on one run, partly given back on the next, the rest given back now and that voided', () =>
  withHost(async (host, page) => {
    await payrollCompany(host, { modules: ['payroll', 'held_pay'] });
    await ok(host, 'save_employee', { employee: employee({}) });
    const answer = { next: 'Yes' };
    const asked = await answerConfirmations(page, answer);
    await page.clock.setFixedTime(new Date('2026-02-05T12:00:00'));

    const first = await ok(host, 'create_pay_run', { run: january });
    await page.goto(`${host.url}/payroll/runs/${first}`);
    const ann = stubPanel(page, 'Ann Lee');
    await ann.getByRole('button', { name: '+ Hold back pay' }).click();
    await ann.getByLabel('Hold back').fill('300');
    await ann.getByLabel('Hold back').blur();
    await ann.getByText('Held before this pay: $0.00 · after: $300.00').waitFor();
    await ann.getByLabel('For', { exact: true }).fill('car insurance');
    await ann.getByLabel('For', { exact: true }).blur();
    await ann.getByLabel('Give back by').fill('2026-02-02');
    await ann.getByLabel('Give back by').blur();
    await ann.getByText('This is for this pay only.').waitFor();
    await page.waitForTimeout(300);
    await screenshot(page, 'payroll-held-on-stub.png');
    await page.getByRole('button', { name: 'Post pay run' }).click();
    await page.getByRole('link', { name: 'Print pay stubs' }).waitFor();
    await ann.getByText('Held back $300.00 for car insurance, to give back by February 2, 2026.').waitFor();

    const second = await ok(host, 'create_pay_run', { run: february });
    await page.goto(`${host.url}/payroll/runs/${second}`);
    await ann.getByText('Held before this pay: $300.00').waitFor();
    await ann
      .getByText('$300.00 held on January 19, 2026 for car insurance · give back by February 2, 2026 (due now)')
      .waitFor();
    await ann.getByRole('button', { name: 'Give back all $300.00' }).waitFor();
    await ann.getByLabel('Give back on this pay').fill('100');
    await ann.getByLabel('Give back on this pay').blur();
    await ann.getByText('Held before this pay: $300.00 · after: $200.00').waitFor();
    await screenshot(page, 'payroll-held-given-back-on-stub.png');
    await page.getByRole('button', { name: 'Post pay run' }).click();
    await ann.getByText('Gave back $100.00.').waitFor();

    await page.goto(`${host.url}/payroll/held`);
    await page.getByRole('heading', { name: 'Held Pay' }).waitFor();
    const account = stubPanel(page, 'Ann Lee');
    await account.getByText('Held now: $200.00').waitFor();
    await account.getByText('(due)').waitFor();
    assert.equal(await account.getByLabel('Amount', { exact: true }).inputValue(), '200.00');
    assert.equal(await account.getByLabel('Date', { exact: true }).inputValue(), '2026-02-05');
    const calls = await scriptCommands(page);
    await account.getByLabel('Amount', { exact: true }).fill('0');
    await account.getByRole('button', { name: 'Give back now' }).click();
    await page.getByText("Ann Lee: enter the amount you're giving back.").waitFor();
    assert.equal(calls.filter((c) => c.cmd === 'give_back_held_pay').length, 0);
    await account.getByLabel('Amount', { exact: true }).fill('200');
    await account.getByLabel('How (optional)').fill('e-transfer');
    await account.getByRole('button', { name: 'Give back now' }).click();
    await account.getByText('Held now: $0.00').waitFor();
    await account.getByText('History (3)').click();
    await screenshot(page, 'payroll-held-given-back.png');

    await account.getByRole('button', { name: 'Void' }).click();
    await account.getByText('Held now: $200.00').waitFor();
    assert.equal(
      asked().at(-1).message,
      "Void giving back $200.00 to Ann Lee on February 5, 2026? It goes back into what's held for them."
    );
    await account.locator('details').evaluate((d) => (d.open = true));
    assert.equal(await account.locator('tr.pr-struck').count(), 1);
    await screenshot(page, 'payroll-held-voided.png');
  }));

test('employees are added to and removed from a draft, a refused change keeps the page, and the draft is deleted', () =>
  withHost(async (host, page) => {
    await payrollCompany(host, { modules: ['payroll', 'held_pay'] });
    // Hired after the period, so the run starts empty and offers her.
    await ok(host, 'save_employee', { employee: employee({ payFrequency: 'weekly', hireDate: '2026-03-01' }) });
    const answer = { next: 'Cancel' };
    const asked = await answerConfirmations(page, answer);
    await page.clock.setFixedTime(new Date('2026-02-05T12:00:00'));
    await page.goto(`${host.url}/payroll/held`);
    await page.getByText('No pay has been held for anyone yet.', { exact: false }).waitFor();
    await screenshot(page, 'payroll-held-empty.png');

    const runId = await ok(host, 'create_pay_run', {
      run: { payFrequency: 'weekly', periodStart: '2026-02-02', periodEnd: '2026-02-08', payDate: '2026-02-13' }
    });
    await page.goto(`${host.url}/payroll/runs/${runId}`);
    await page
      .getByText(
        'Nobody is in this pay run. Add an employee below, or check that your employees are set to be paid weekly.'
      )
      .waitFor();
    assert.equal(await page.getByRole('button', { name: 'Post pay run' }).isDisabled(), true);
    assert.equal(await page.getByRole('button', { name: 'Add', exact: true }).isDisabled(), true);
    await screenshot(page, 'payroll-run-empty.png');
    await page.getByLabel('Employee to add').selectOption({ label: 'Ann Lee' });
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    const ann = stubPanel(page, 'Ann Lee');
    await ann.getByLabel('Hours 1').waitFor();
    await page.getByLabel('Totals').waitFor();

    // A refused command shows its message and leaves what was typed.
    await scriptCommands(page, { set_pay_stub_lines: { err: 'The books are locked.' } });
    await ann.getByLabel('Hours 1').fill('12');
    await ann.getByLabel('Hours 1').blur();
    await page.getByText('The books are locked.').waitFor();
    assert.equal(await ann.getByLabel('Hours 1').inputValue(), '12');
    await screenshot(page, 'payroll-run-refused.png');

    await ann.getByRole('button', { name: 'Remove', exact: true }).click();
    await page.getByText('Nobody is in this pay run.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Delete draft' }).click();
    await page.waitForTimeout(300);
    assert.equal(asked().at(-1).message, 'Delete this draft pay run?');
    assert.equal(page.url(), `${host.url}/payroll/runs/${runId}`);
    answer.next = 'Yes';
    await page.getByRole('button', { name: 'Delete draft' }).click();
    await page.getByText('No pay runs yet. Add your employees first, then start a pay run.').waitFor();
    assert.deepEqual(await ok(host, 'list_pay_runs'), []);
  }));
