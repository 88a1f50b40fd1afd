// The payroll records screens: a year of remittances, mid-year openings, the T4 year-end page
// and its printout, and a Record of Employment from the employee screen to its printed worksheet.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { longDate } from '../../pages/src/lib/dates.js';
import { formatMoney } from '../../pages/src/lib/money.js';
import { artifactPath } from './books.js';
import { browserSuite, expectRedText, red, screenshot, scriptCommands } from './harness.js';
import { answerConfirmations, answered, employee, ok, payrollCompany, postedRun } from './payroll_books.js';

const withHost = browserSuite();

const addDays = (date, days) => {
  const d = new Date(`${date}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
};

// `count` back-to-back runs of a schedule from `start`, each paid five days after its period.
async function postRuns(host, payFrequency, start, count) {
  const length = payFrequency === 'weekly' ? 7 : 14;
  for (let i = 0; i < count; i++) {
    const periodStart = addDays(start, i * length);
    const periodEnd = addDays(periodStart, length - 1);
    await postedRun(host, { payFrequency, periodStart, periodEnd, payDate: addDays(periodEnd, 5) });
  }
}

const at = (page, when) => page.clock.setFixedTime(new Date(when));

// The text of each page of a printed PDF.
function pdfPages(pdf) {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, /^Page size:\s+612 x 792 pts/mu);
  const count = Number(/^Pages:\s+(\d+)$/mu.exec(info)[1]);
  return Array.from({ length: count }, (_, i) =>
    execFileSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), pdf, '-'], { encoding: 'utf8' })
  );
}

async function printToPdf(page, name) {
  await page.emulateMedia({ media: 'print' });
  const pdf = artifactPath(name);
  await page.pdf({ path: pdf, format: 'Letter', printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  return pdfPages(pdf);
}

const count = (text, needle) => text.split(needle).length - 1;

test('remittances show each month due, overdue or paid, and record a payment on today or a chosen date', () =>
  withHost(async (host, page) => {
    await payrollCompany(host);
    await ok(host, 'save_employee', { employee: employee({}) });
    // Paid in January once, February twice and March three times.
    await postRuns(host, 'biweekly', '2026-01-01', 6);
    await ok(host, 'record_payroll_remittance', { month: '2026-01', paidDate: '2026-02-10' });
    const months = await ok(host, 'payroll_remittances', { year: 2026 });

    await at(page, '2026-04-15T12:00:00');
    await page.goto(`${host.url}/payroll/remittances`);
    const rows = page.locator('tbody tr');
    const row = (month) => rows.filter({ hasText: month });
    await row('March 2026').waitFor();
    assert.deepEqual(await page.getByLabel('Year').locator('option').allInnerTexts(), ['2026', '2025', '2024']);
    assert.equal(
      await page.getByRole('columnheader', { name: 'Employees' }).getAttribute('title'),
      'Number of employees in the last pay period'
    );
    const march = months.find((m) => m.month === '2026-03');
    assert.equal(await row('March 2026').locator('td').first().innerText(), 'March 2026');
    assert.equal(await row('March 2026').locator('td').nth(6).innerText(), formatMoney(march.totalCents));
    assert.equal(await row('March 2026').locator('td').nth(2).innerText(), String(march.employeesLastPeriod));
    // Due on the due date itself, overdue the day after, and a paid month in green.
    await row('March 2026').getByText('Due April 15, 2026').waitFor();
    await expectRedText(page, 'Overdue since March 15, 2026');
    const paid = row('January 2026').getByText('Paid February 10, 2026');
    assert.equal(await paid.evaluate((el) => getComputedStyle(el).color), 'rgb(21, 128, 61)');
    assert.equal(await row('January 2026').getByRole('button').count(), 0);
    assert.equal(await row('March 2026').getByLabel('Date paid').inputValue(), '2026-04-15');
    await page.getByText("CPP and EI include both the employee deductions and the employer's share.").waitFor();
    await screenshot(page, 'payroll-remittances.png');

    // A date chosen for March stays while the page is open, also across a change of year.
    await row('March 2026').getByLabel('Date paid').fill('2026-04-14');
    await page.getByLabel('Year').selectOption('2025');
    await page.getByText('No posted payroll in 2025.').waitFor();
    assert.equal(await page.locator('table').count(), 0);
    await page.getByLabel('Year').selectOption('2026');
    await row('March 2026').waitFor();
    assert.equal(await row('March 2026').getByLabel('Date paid').inputValue(), '2026-04-14');

    const calls = await scriptCommands(page);
    await answered(page, 'payroll_remittances', () =>
      row('February 2026').getByRole('button', { name: 'Record payment' }).click()
    );
    await row('February 2026').getByText('Paid April 15, 2026').waitFor();
    assert.equal(await page.locator('.gl-alert').count(), 0);
    await screenshot(page, 'payroll-remittance-recorded-today.png');

    // An emptied field is sent as it is, and refused in the command's words.
    await row('March 2026').getByLabel('Date paid').fill('');
    await row('March 2026').getByRole('button', { name: 'Record payment' }).click();
    await expectRedText(page, 'Enter the date you paid.');
    await row('March 2026').getByLabel('Date paid').fill('2026-04-14');
    await answered(page, 'payroll_remittances', () =>
      row('March 2026').getByRole('button', { name: 'Record payment' }).click()
    );
    await row('March 2026').getByText('Paid April 14, 2026').waitFor();
    assert.equal(await page.locator('.gl-alert').count(), 0);
    assert.deepEqual(
      calls.filter((c) => c.cmd === 'record_payroll_remittance').map((c) => c.args),
      [
        { month: '2026-02', paidDate: '2026-04-15' },
        { month: '2026-03', paidDate: '' },
        { month: '2026-03', paidDate: '2026-04-14' }
      ]
    );
    await screenshot(page, 'payroll-remittance-recorded-chosen-date.png');
    const stored = await ok(host, 'payroll_remittances', { year: 2026 });
    assert.deepEqual(
      stored.map((m) => m.paidDate),
      ['2026-02-10', '2026-04-15', '2026-04-14']
    );
  }));

test('openings are refused on the page, refused by the command, saved, and fixed once a run is posted', () =>
  withHost(async (host, page) => {
    await payrollCompany(host);
    const ann = await ok(host, 'save_employee', { employee: employee({}) });
    const bo = await ok(host, 'save_employee', {
      employee: employee({ firstName: 'Bo', lastName: 'Chen', payFrequency: 'weekly' })
    });
    await ok(host, 'save_payroll_opening', {
      opening: {
        employeeId: ann,
        year: 2026,
        throughDate: '2026-02-27',
        grossCents: 500000,
        cppCents: 25000,
        cpp2Cents: 0,
        eiCents: 8000,
        federalTaxCents: 40000,
        provincialTaxCents: 30000
      },
      vacationOwedCents: 12345
    });
    await postedRun(host, {
      payFrequency: 'biweekly',
      periodStart: '2026-03-01',
      periodEnd: '2026-03-14',
      payDate: '2026-03-19'
    });

    await at(page, '2026-03-20T12:00:00');
    await page.goto(`${host.url}/payroll/opening`);
    const annForm = page.getByRole('form', { name: 'Ann Lee' });
    const boForm = page.getByRole('form', { name: 'Bo Chen' });
    await annForm.getByText('Pay runs posted for 2026; these amounts are fixed.').waitFor();
    assert.equal(await annForm.getByLabel('Gross pay').inputValue(), '5000.00');
    assert.equal(await annForm.getByLabel('CPP2').inputValue(), '');
    assert.equal(await annForm.getByLabel('Vacation pay owed').inputValue(), '123.45');
    assert.equal(await annForm.getByLabel('Paid through').inputValue(), '2026-02-27');
    assert.equal(await annForm.getByLabel('Gross pay').isDisabled(), true);
    assert.equal(await annForm.getByRole('button', { name: 'Save' }).count(), 0);
    await annForm.getByText(`Net pay ${formatMoney(500000 - 25000 - 8000 - 40000 - 30000)}`).waitFor();
    assert.equal(await boForm.getByLabel('Paid through').getAttribute('min'), '2026-01-01');
    assert.equal(await boForm.getByLabel('Paid through').getAttribute('max'), '2026-12-31');
    await screenshot(page, 'payroll-openings-locked.png');

    const calls = await scriptCommands(page);
    const saves = () => calls.filter((c) => c.cmd === 'save_payroll_opening');
    await boForm.getByLabel('Gross pay').fill('12.345');
    await boForm.getByRole('button', { name: 'Save' }).click();
    await expectRedText(page, 'Enter Gross pay like 1234.56, or leave it blank.');
    await boForm.getByLabel('Gross pay').fill('1,234.5');
    await boForm.getByRole('button', { name: 'Save' }).click();
    await expectRedText(page, 'Enter the last pay date these amounts cover.');
    assert.equal(saves().length, 0);
    await screenshot(page, 'payroll-opening-refused-on-page.png');

    await boForm.getByLabel('Paid through').fill('2026-02-28');
    await boForm.getByLabel('CPP', { exact: true }).fill('-5');
    await answered(page, 'save_payroll_opening', () => boForm.getByRole('button', { name: 'Save' }).click());
    assert.equal(await boForm.getByRole('alert').innerText(), "Amounts can't be negative.");
    assert.equal(await boForm.getByRole('alert').evaluate((el) => getComputedStyle(el).color), red);
    assert.equal(saves().at(-1).args.opening.cppCents, -500);
    await screenshot(page, 'payroll-opening-refused-by-command.png');

    await boForm.getByLabel('CPP', { exact: true }).fill('60');
    await boForm.getByLabel('Vacation pay owed').fill('$ 80');
    await answered(page, 'save_payroll_opening', () => boForm.getByRole('button', { name: 'Save' }).click());
    await boForm.getByText('Saved.').waitFor();
    assert.equal(await boForm.getByRole('alert').count(), 0);
    assert.deepEqual(saves().at(-1).args, {
      opening: {
        employeeId: bo,
        year: 2026,
        throughDate: '2026-02-28',
        grossCents: 123450,
        cppCents: 6000,
        cpp2Cents: 0,
        eiCents: 0,
        federalTaxCents: 0,
        provincialTaxCents: 0
      },
      vacationOwedCents: 8000
    });
    // Nothing is loaded again: net pay waits for the next load.
    assert.equal(await boForm.getByText('Net pay', { exact: false }).count(), 0);
    await screenshot(page, 'payroll-opening-saved.png');

    await page.getByRole('button', { name: 'Previous year' }).click();
    await page.getByText('2025', { exact: true }).waitFor();
    await page.getByRole('form', { name: 'Ann Lee' }).getByRole('button', { name: 'Save' }).waitFor();
    assert.equal(await page.getByText('Saved.').count(), 0);
    assert.equal(await page.getByRole('form', { name: 'Bo Chen' }).getByLabel('Gross pay').inputValue(), '');
    await page.getByRole('button', { name: 'Next year' }).click();
    await page.getByRole('form', { name: 'Bo Chen' }).getByText('Net pay $1,174.50').waitFor();
  }));

// Six staff paid every two weeks through 2026: one exempt from CPP and EI, one without an address.
async function yearOfPayroll(host) {
  await payrollCompany(host, { details: { payrollNumber: '123456789RP0001' } });
  const names = [
    ['Ann', 'Lee', { addressLine1: '12 Pier Rd', city: 'Lunenburg', addressProvince: 'NS', postalCode: 'B0J 2C0' }],
    ['Bo', 'Chen', { cppExempt: true, eiExempt: true, dentalBenefitsCode: 3 }],
    ['Cy', 'Adams', { addressLine1: '4 Elm St', city: 'Halifax', addressProvince: 'NS' }],
    ['Di', 'Brun', { city: 'Truro' }],
    ['Ed', 'Ford', { postalCode: 'B2N 1A1' }],
    ['Flo', 'Gray', { addressLine2: 'Unit 5', city: 'Wolfville' }]
  ];
  for (const [firstName, lastName, fields] of names)
    await ok(host, 'save_employee', { employee: employee({ firstName, lastName, ...fields }) });
  await postRuns(host, 'biweekly', '2026-01-01', 25);
}

test('the T4 year-end page shows the return, prints the summary alone and whole slips after it', () =>
  withHost(async (host, page) => {
    await yearOfPayroll(host);
    for (let m = 1; m <= 11; m++)
      await ok(host, 'record_payroll_remittance', {
        month: `2026-${String(m).padStart(2, '0')}`,
        paidDate: '2026-12-20'
      });
    const t4 = await ok(host, 't4_return', { year: 2026 });
    assert.ok(t4.summary.line86BalanceDueCents > 0);

    await at(page, '2027-03-10T12:00:00');
    await page.goto(`${host.url}/payroll/year-end`);
    const summary = page.getByRole('region', { name: 'T4 Summary' });
    await summary.getByText('T4 Summary 2026').waitFor();
    assert.equal(await page.getByLabel('Year').inputValue(), '2026');
    assert.deepEqual(await page.getByLabel('Year').locator('option').allInnerTexts(), ['2027', '2026', '2025']);
    const howTo = page.getByRole('region', { name: 'How to file' });
    await howTo.getByText('Fix anything listed under "Before you file" below.').waitFor();
    await howTo.getByText(`file with the CRA by ${longDate(t4.summary.dueDate)}.`, { exact: false }).waitFor();
    await summary.getByText('Harbour Bakery · 123456789RP0001').waitFor();
    const line = (label) => summary.locator('.t4-line').filter({ hasText: label });
    assert.equal(await line('Balance due').locator('.t4-no').innerText(), '86');
    assert.equal(
      await line('Balance due').locator('.t4-value').innerText(),
      formatMoney(t4.summary.line86BalanceDueCents)
    );
    assert.equal(await line('Number of T4 slips').locator('.t4-value').innerText(), '6');
    assert.equal(await summary.getByText('Overpayment', { exact: true }).count(), 0);
    assert.equal(await summary.getByText('Difference', { exact: true }).count(), 0);
    const bo = page.getByRole('region', { name: 'T4 slip for Bo Chen' });
    await bo.getByText('No address on file').waitFor();
    assert.equal(await bo.locator('.t4-box').filter({ hasText: 'Exempt' }).locator('.t4-value').innerText(), 'CPP, EI');
    await bo.getByText('Box 45 code 3: Employee, spouse and dependent children').waitFor();
    // Slips carry names in capitals, as the CRA's forms take them.
    const boSlip = t4.slips.find((s) => s.lastName === 'CHEN');
    assert.equal(
      await bo.getByRole('link', { name: 'CHEN, BO', exact: true }).getAttribute('href'),
      `/payroll/employees/${boSlip.employeeId}`
    );
    await page
      .getByRole('region', { name: 'T4 slip for Ann Lee' })
      .getByText('12 Pier Rd, Lunenburg, NS, B0J 2C0')
      .waitFor();
    await screenshot(page, 'payroll-t4-march-balance-due.png');

    const pages = await printToPdf(page, 'payroll-t4.pdf');
    assert.ok(pages.length >= 3, `${pages.length} pages`);
    assert.match(pages[0], /T4 Summary 2026/u);
    assert.match(pages[0], /Balance due/u);
    assert.equal(count(pages[0], 'Province of employment'), 0, 'the first page holds only the summary');
    for (const [i, text] of pages.entries()) {
      assert.doesNotMatch(text, /T4 Year-End|How to file|Before you file|Web Forms|Print/u, `page ${i + 1}`);
      for (const warning of t4.warnings) assert.equal(count(text, warning), 0, `page ${i + 1}: ${warning}`);
      // Every slip begun on a page ends on it: its heading, its first box and its last line.
      const headings = t4.slips.filter((s) => text.includes(`${s.lastName}, ${s.firstName}`)).length;
      assert.equal(count(text, 'Province of employment'), headings, `page ${i + 1}`);
      assert.equal(count(text, 'Box 45 code'), headings, `page ${i + 1}`);
    }
    const printed = pages.slice(1).join('\n');
    for (const slip of t4.slips) {
      assert.equal(count(printed, `${slip.lastName}, ${slip.firstName}`), 1, slip.lastName);
      assert.match(printed, new RegExp(formatMoney(slip.box14IncomeCents).replace(/[$()]/gu, '\\$&')));
    }

    // With December recorded too, nothing is due and the summary ends in a difference of nothing.
    await ok(host, 'record_payroll_remittance', { month: '2026-12', paidDate: '2026-12-30' });
    const settled = await ok(host, 't4_return', { year: 2026 });
    assert.equal(settled.summary.line86BalanceDueCents, 0);
    assert.equal(settled.summary.line84OverpaymentCents, 0);
    await page.reload();
    await line('Difference').waitFor();
    assert.equal(await line('Difference').locator('.t4-value').innerText(), '$0.00');
    assert.equal(await line('Difference').locator('.t4-no').innerText(), '');
    assert.equal(await summary.getByText('Balance due', { exact: true }).count(), 0);
    await screenshot(page, 'payroll-t4-difference.png');

    await page.getByLabel('Year').selectOption('2025');
    const alert = page.locator('.gl-alert [role=alert]');
    await alert.waitFor();
    assert.match(await alert.innerText(), /2025/u);
    assert.equal(await page.getByRole('region', { name: 'T4 Summary' }).count(), 0);
    await screenshot(page, 'payroll-t4-missing-year.png');
  }));

test('the T4 year-end page opened in May shows this year, without slips', () =>
  withHost(async (host, page) => {
    await yearOfPayroll(host);
    await at(page, '2027-05-03T12:00:00');
    await page.goto(`${host.url}/payroll/year-end`);
    await page.getByText('No posted payroll in 2027, so there are no T4s to file.').waitFor();
    assert.equal(await page.getByLabel('Year').inputValue(), '2027');
    assert.equal(await page.getByRole('region', { name: 'T4 Summary' }).count(), 0);
    await page.getByRole('region', { name: 'How to file' }).waitFor();
    await screenshot(page, 'payroll-t4-may.png');
  }));

test('an ROE is prepared for a former employee, saved, printed, submitted and deleted after a Cancel', () =>
  withHost(async (host, page) => {
    await payrollCompany(host, { details: { payrollNumber: '123456789RP0001', postalCode: 'B0J 2C0' } });
    // Weekly through 2026; the ROE lists the 53 weeks back from the last, the oldest unpaid.
    const annId = await ok(host, 'save_employee', {
      employee: employee({ payFrequency: 'weekly', defaultHours: 3750, hireDate: '2025-06-01' })
    });
    await postRuns(host, 'weekly', '2026-01-01', 52);
    const answer = { next: 'Cancel' };
    const asked = await answerConfirmations(page, answer);
    await at(page, '2026-12-31T12:00:00');
    // Still employed and without an ROE: no section.
    await page.goto(`${host.url}/payroll/employees/${annId}`);
    await page.getByRole('button', { name: 'Save changes' }).waitFor();
    const section = page.getByRole('region', { name: 'Records of Employment' });
    assert.equal(await section.count(), 0);
    // An employee not on file: the alert and nothing else.
    await page.goto(`${host.url}/payroll/employees/999/roe/new`);
    await page.getByText('Employee not found.').waitFor();
    assert.equal(await page.getByRole('form').count(), 0);

    const ann = await ok(host, 'get_employee', { id: annId });
    await ok(host, 'save_employee', { employee: { ...ann, terminationDate: '2026-12-30' } });
    await page.goto(`${host.url}/payroll/employees/${annId}`);
    await section
      .getByText(
        "Ann's last day was December 30, 2026. An ROE is due within 5 days of the end of their final pay period."
      )
      .waitFor();
    await screenshot(page, 'payroll-employee-roe-due.png');

    await section.getByRole('link', { name: 'Prepare ROE' }).click();
    await page.getByText('For Ann Lee.', { exact: false }).waitFor();
    assert.equal(await page.getByLabel('Last day paid (11)').inputValue(), '2026-12-30');
    assert.equal(await page.getByLabel('Final pay period ends (12)').inputValue(), '2026-12-30');
    const reasons = await page.getByLabel('Reason for issuing (block 16)').locator('option').allInnerTexts();
    assert.equal(reasons.length, 13);
    assert.equal(reasons[0], 'A – Shortage of work (layoff)');
    assert.equal(reasons.at(-1), 'K – Other');
    await page.getByLabel('Reason for issuing (block 16)').selectOption('A');
    assert.equal(await page.getByLabel('Recall date').count(), 0);
    await page.getByLabel('Returning on').check();
    await page.getByLabel('Recall date').fill('2027-04-01');
    await page.getByLabel('Contact person').fill('Pat Lee');
    await page.getByLabel('Contact phone').fill('902-555-0100');
    await screenshot(page, 'payroll-roe-new.png');
    await page.getByLabel('Unknown').check();
    assert.equal(await page.getByLabel('Recall date').count(), 0);
    await page.getByLabel('ROE serial number').fill('   ');
    // Refused by the command: the form keeps what was typed and shows why.
    await page.getByLabel('Final pay period ends (12)').fill('2026-12-29');
    await page.getByRole('button', { name: 'Save' }).click();
    await expectRedText(page, 'The final pay period must end on or after the last day paid.');
    assert.equal(await page.getByLabel('Contact person').inputValue(), 'Pat Lee');
    assert.equal(await page.getByRole('button', { name: 'Save' }).isEnabled(), true);
    await page.getByLabel('Final pay period ends (12)').fill('2026-12-30');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Total insurable hours (last 53 pay periods)').waitFor();
    const roeUrl = page.url();
    const roeId = Number(roeUrl.split('/').at(-1));
    const sheet = await ok(host, 'roe_worksheet', { id: roeId });
    assert.equal(sheet.roe.expectedRecall, 'unknown');
    assert.equal(sheet.roe.serialNumber, null);
    await page.getByText(`Due ${'January 4, 2027'}`).waitFor();
    await page.getByText('Total insurable earnings (last 27 pay periods)').waitFor();
    await page.getByText('A – Shortage of work (layoff)').waitFor();
    await page.getByText('Pat Lee · 902-555-0100').waitFor();
    assert.equal(
      await page.locator('.roe-row').filter({ hasText: 'Pay period type' }).locator('.roe-value').innerText(),
      'Weekly'
    );
    const cells = page.locator('.roe-cell');
    assert.equal(await cells.count(), 53);
    assert.equal(await cells.first().getAttribute('title'), `Ends ${sheet.periods[0].periodEnd}`);
    assert.equal(await cells.last().innerText(), 'P.P. 53\n0.00');
    assert.equal(sheet.warnings.length > 0 ? await page.locator('.pr-notice').count() : 0, sheet.warnings.length);
    await screenshot(page, 'payroll-roe-saved.png');

    const pages = await printToPdf(page, 'payroll-roe.pdf');
    const printed = pages.join('\n');
    const printedCells = new Map(
      [...printed.matchAll(/P\.P\. (\d+)\s+(-?\d+\.\d\d)/gu)].map((m) => [Number(m[1]), m[2]])
    );
    assert.equal(printedCells.size, 53);
    for (const p of sheet.periods)
      assert.equal(printedCells.get(p.number), (p.earningsCents / 100).toFixed(2), `P.P. ${p.number}`);
    for (const title of ['Employer and employee', 'Dates and reason', 'Insurable hours and earnings'])
      assert.match(printed, new RegExp(title));
    assert.match(printed, /123456789RP0001/u);
    for (const hidden of [
      'Record of Employment',
      'Due January',
      'Delete',
      'Edit details',
      'Print',
      'ROE Web (Service',
      'Show pay period dates',
      '← Ann Lee'
    ])
      assert.equal(count(printed, hidden), 0, hidden);
    for (const warning of sheet.warnings) assert.equal(count(printed, warning), 0, warning);

    await page.getByText('Show pay period dates and hours').click();
    await page.getByRole('cell', { name: sheet.periods[0].periodEnd, exact: true }).waitFor();
    await page.getByRole('button', { name: 'Edit details' }).click();
    await page.getByRole('button', { name: 'Close' }).waitFor();
    assert.equal(await page.getByLabel('Unknown').isChecked(), true);
    await page.getByLabel('ROE serial number').fill(' W12345678 ');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.locator('.gl-badge.submitted').getByText('Submitted').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Edit details' }).isVisible(), true);
    assert.equal(await page.getByText('then come back and add the serial number', { exact: false }).count(), 0);
    await screenshot(page, 'payroll-roe-submitted.png');

    await page.getByRole('button', { name: 'Delete' }).click();
    await page.waitForTimeout(300);
    assert.equal(
      asked().at(-1).message,
      'Delete this ROE record? This only removes it from Bexlor Accounting, not from ROE Web.'
    );
    assert.equal(page.url(), roeUrl);
    assert.equal((await ok(host, 'list_roes', { employeeId: annId })).length, 1);
    await page.goto(`${host.url}/payroll/employees/${annId}`);
    await section.getByText('Submitted · W12345678').waitFor();
    await section.getByText('Last day paid December 30, 2026 · Shortage of work (layoff)').waitFor();
    await screenshot(page, 'payroll-employee-roe-listed.png');

    await section.getByRole('link', { name: 'Last day paid', exact: false }).click();
    answer.next = 'Yes';
    await page.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('heading', { name: 'Ann Lee' }).waitFor();
    await section.getByText("Ann's last day was December 30, 2026.", { exact: false }).waitFor();
    assert.deepEqual(await ok(host, 'list_roes', { employeeId: annId }), []);
    await screenshot(page, 'payroll-roe-deleted.png');
  }));
