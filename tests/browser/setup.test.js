// The setup questions: a new company carried through them to the main shell, the checks,
// Finish stopping at a failure and carrying on when pressed again, Skip and Cancel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, expectRedText, openCompany, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

const withCompany = (name, fn) =>
  withHost(fn, (host) => openCompany(host, name, { modules: ['purchases'], setUp: false }));

const button = (page, name) => page.getByRole('button', { name, exact: true });
const option = (page, label) => page.getByRole('button', { name: new RegExp(`^${label}\\b`) });
const counter = (page) => page.locator('.counter');
const heading = (page, name) => page.getByRole('heading', { name, exact: true }).waitFor();

test('eight questions with no extra steps, then the books open at Home', () =>
  withCompany('Harbour Cafe', async (host, page) => {
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/settings`);
    await heading(page, 'Welcome, Harbour Cafe!');
    await screenshot(page, 'setup-welcome.png');
    await button(page, "Let's start").click();

    await heading(page, 'Which province is your business in?');
    assert.equal(await counter(page).textContent(), 'Question 1 of 8');
    await button(page, 'Continue').click();
    await expectRedText(page, 'Choose where your business is.');
    await page.getByLabel('Province or territory').selectOption('ON');
    await page.getByText("Payroll isn't available for Ontario yet. Everything else works as usual.").waitFor();
    await button(page, 'Continue').click();

    await heading(page, 'How can customers reach you?');
    await page.getByLabel('Postal code').fill('12345');
    await button(page, 'Continue').click();
    await expectRedText(page, 'Postal code should look like A1A 1A1.');
    await page.getByLabel('Postal code').fill(' ');
    await button(page, 'Skip for now').click();

    await heading(page, 'How is your business set up?');
    await button(page, 'Continue').click();
    await expectRedText(page, 'Choose an answer to carry on.');
    await option(page, 'Corporation').click();
    await heading(page, 'When does your business year start?');
    await option(page, 'January').click();
    for (const [question, answer] of [
      ['Do you send invoices to customers?', 'No'],
      ['Are you registered for GST/HST?', 'No'],
      ['Do you want to keep track of bills from suppliers?', 'No'],
      ['Do you pay employees?', 'No']
    ]) {
      await heading(page, question);
      await option(page, answer).click();
    }
    await heading(page, "You're all set");
    assert.equal(await counter(page).count(), 0);
    assert.equal(await page.getByRole('progressbar').getAttribute('aria-valuenow'), '100');
    await page
      .getByText('Just the basics: your books, bank reconciliation and reports. Nothing extra to learn.')
      .waitFor();
    await screenshot(page, 'setup-summary-basics.png');

    await button(page, 'Finish and open my books').click();
    await page.getByText('What would you like to do?').waitFor();
    assert.equal(new URL(page.url()).pathname, '/');
    const sent = calls.filter(
      (c) =>
        c.cmd !== 'list_tax_codes' &&
        !c.cmd.startsWith('plugin:') &&
        !['current_company', 'get_backup_status', 'due_recurring'].includes(c.cmd)
    );
    assert.deepEqual(
      sent.map((c) => c.cmd),
      ['update_company_details', 'set_modules', 'finish_setup']
    );
    assert.deepEqual(sent[1].args, { modules: [] });
    assert.equal(sent[0].args.details.province, 'ON');
    assert.equal(sent[0].args.details.businessStructure, 'corporation');
    const company = (await host.invoke('current_company')).ok;
    assert.equal(company.setupDone, true);
    assert.deepEqual(company.modules, []);
  }));

test('twelve questions with every extra step; Finish stops at a failure and carries on', () =>
  withCompany('Bluenose Supply', async (host, page) => {
    let frequencyAnswer = { err: 'The filing frequency could not be saved.' }; // then the host's own answer
    const calls = await scriptCommands(page, { set_gst_hst_frequency: () => frequencyAnswer });
    await page.goto(host.url);
    await button(page, "Let's start").click();
    await page.getByLabel('Province or territory').selectOption('NS');
    await button(page, 'Continue').click();
    await page.getByLabel('Street address').fill('1 Water St');
    await page.getByLabel('City or town').fill('Halifax');
    await page.getByLabel('Postal code').fill('b3h 4r2');
    await page.getByLabel('Email').fill('shop@bluenose');
    await button(page, 'Continue').click();
    await expectRedText(page, "That email address doesn't look right.");
    await page.getByLabel('Email').fill('shop@bluenose.ca');
    await button(page, 'Continue').click();
    await option(page, 'Sole proprietorship').click();
    await heading(page, 'When does your business year start?');
    await page.getByLabel('Another month').selectOption('4');
    await page
      .getByText('A sole proprietorship almost always has to use the calendar year', { exact: false })
      .waitFor();
    await page.getByLabel('Another month').selectOption('1');
    await button(page, 'Continue').click();
    await option(page, 'Yes').click(); // invoices
    await heading(page, 'Are you registered for GST/HST?');
    assert.equal(await counter(page).textContent(), 'Question 6 of 8');
    await page.getByText('You charge HST at 14% on your sales and file returns with the CRA.').waitFor();
    await option(page, 'Yes').click();

    await heading(page, 'Your GST/HST details');
    assert.equal(await counter(page).textContent(), 'Question 7 of 9');
    await page.getByText('In Nova Scotia, you charge HST at 14%.').waitFor();
    await page.getByLabel('GST/HST number').fill('123456789RT001');
    await button(page, 'Continue').click();
    await expectRedText(
      page,
      'Your GST/HST number should look like 123456789 RT 0001: your 9-digit business number, RT, then 4 digits.'
    );
    await page.getByLabel('GST/HST number').fill('123456789 rt 0001');
    await button(page, 'Quarterly').click();
    await button(page, 'Continue').click();

    await option(page, 'Yes').click(); // bills
    await heading(page, 'Do you buy products to resell?');
    await option(page, 'Yes').click();
    await heading(page, 'Would you like to scan supplier invoices?');
    await option(page, 'Yes').click();
    await heading(page, 'Do you pay employees?');
    await option(page, 'Yes').click();
    await heading(page, 'Your payroll account');
    assert.equal(await counter(page).textContent(), 'Question 12 of 12');
    await page.getByLabel('Payroll account number').fill('987654321RP0001');
    await button(page, 'Continue').click();
    await expectRedText(page, 'This should start with the same 9 digits as your GST/HST number.');
    await page.getByLabel('Payroll account number').fill('123456789 RP 0001');
    await button(page, 'Continue').click();

    await heading(page, "You're all set");
    for (const name of [
      'GST/HST',
      'Purchases & Payables',
      'Sales & Invoicing',
      'Inventory',
      'Invoice Scanning',
      'Payroll'
    ])
      await page.locator('.enabled strong', { hasText: name }).first().waitFor();
    await page
      .getByText("Record money you take out for yourself under Accounting › Owner's Draws, not as wages or expenses.")
      .waitFor();
    await screenshot(page, 'setup-summary-all.png');

    await button(page, 'Finish and open my books').click();
    await expectRedText(page, 'The filing frequency could not be saved.');
    await heading(page, "You're all set");
    let company = (await host.invoke('current_company')).ok;
    assert.equal(company.setupDone, false);
    assert.equal(company.gstHstNumber, '123456789RT0001');
    assert.equal(company.businessNumber, '123456789');
    assert.equal(company.payrollNumber, '123456789RP0001');
    assert.equal(company.businessStructure, 'sole_proprietorship');
    assert.deepEqual(company.modules, ['sales_tax', 'purchases', 'sales', 'inventory', 'invoice_scanning', 'payroll']);
    await screenshot(page, 'setup-finish-failed.png');

    frequencyAnswer = undefined;
    await button(page, 'Finish and open my books').click();
    await page.getByText('What would you like to do?').waitFor();
    const frequencyCalls = calls.filter((c) => c.cmd === 'set_gst_hst_frequency');
    assert.equal(frequencyCalls.length, 2);
    assert.deepEqual(frequencyCalls[1].args, { frequency: 'quarterly' });
    assert.equal(calls.filter((c) => c.cmd === 'finish_setup').length, 1);
    company = (await host.invoke('current_company')).ok;
    assert.equal(company.setupDone, true);
    assert.equal(company.city, 'Halifax');
    assert.equal(company.fiscalYearStartMonth, 1);
    await page.locator('.sidebar-company-name', { hasText: 'Bluenose Supply' }).waitFor();
    await page.getByRole('link', { name: "Owner's Draws" }).waitFor();
    const periods = await host.invoke('gst_hst_periods', { date: '2026-06-30', today: '2026-06-30' });
    assert.equal(periods.ok[0], 'quarterly');

    // Asked again, the questions start from what the company holds, frequency included.
    await page.getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('link', { name: 'Features' }).click();
    await button(page, 'Answer the setup questions').click();
    await heading(page, "Let's go over your setup");
    for (let i = 0; i < 6; i++) await button(page, i === 0 ? "Let's start" : 'Continue').click();
    await heading(page, 'Are you registered for GST/HST?');
    assert.equal(await option(page, 'Yes').getAttribute('aria-pressed'), 'true');
    await button(page, 'Continue').click();
    await heading(page, 'Your GST/HST details');
    assert.equal(await page.getByLabel('GST/HST number').inputValue(), '123456789RT0001');
    assert.equal(await button(page, 'Quarterly').getAttribute('aria-pressed'), 'true');
  }));

test('Skip stores only that setup is done; a reopened set of questions can be cancelled', () =>
  withCompany('Quick Start', async (host, page) => {
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/help`);
    await button(page, "Let's start").click();
    await button(page, "I'll set things up myself").click();
    await heading(page, 'Help');
    const writes = calls.filter((c) => ['update_company_details', 'set_modules', 'finish_setup'].includes(c.cmd));
    assert.deepEqual(
      writes.map((c) => c.cmd),
      ['finish_setup']
    );

    await page.getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('link', { name: 'Features' }).click();
    await button(page, 'Answer the setup questions').click();
    await heading(page, "Let's go over your setup");
    assert.equal(await button(page, "I'll set things up myself").count(), 0);
    await button(page, "Let's start").click();
    await button(page, 'Continue').click(); // province stays unchosen
    await expectRedText(page, 'Choose where your business is.');
    await button(page, 'Cancel').click();
    await heading(page, 'Features');
    assert.equal(calls.filter((c) => c.cmd === 'set_modules').length, 0);
  }));
