// A new user's road through the frame: create, set up, the main shell and its sidebar,
// switching company, and the banners. Needs the company commands of the host.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, expectRedText, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

const sidebar = (page) => page.getByRole('navigation', { name: 'Main' });

async function groupLabels(page, group) {
  const heading = sidebar(page).getByRole('button', { name: group, exact: true });
  return heading.locator('xpath=..').locator('a').allTextContents();
}

// Creates a company from the chooser's add form and skips the setup questions.
async function createAndSkip(page, name) {
  await page.getByLabel('Business name').fill(name);
  await page.getByRole('button', { name: 'Set up company' }).click();
  await page.getByRole('heading', { name: `Welcome, ${name}!` }).waitFor();
  await page.getByRole('button', { name: "I'll set things up myself" }).click();
  await sidebar(page).locator('.sidebar-company-name', { hasText: name }).waitFor();
}

test('a new user creates a company, sets it up and switches company', () =>
  withHost(async (host, page) => {
    const calls = await scriptCommands(page);
    await page.goto(host.url);
    await page.getByLabel('Business name').fill('Maple Street Bakery');
    await page.getByRole('button', { name: 'Set up company' }).click();

    // The questions come first, and again after a reload while setup isn't done.
    await page.getByRole('heading', { name: 'Welcome, Maple Street Bakery!' }).waitFor();
    assert.equal(await page.title(), 'Maple Street Bakery · Bexlor Accounting');
    const create = calls.find((c) => c.cmd === 'create_company');
    assert.deepEqual(create.args, { name: 'Maple Street Bakery', fiscalYearStartMonth: 1, modules: ['purchases'] });
    await page.reload();
    await page.getByRole('heading', { name: 'Welcome, Maple Street Bakery!' }).waitFor();

    await page.getByRole('button', { name: "I'll set things up myself" }).click();
    await page.getByRole('heading', { name: 'Maple Street Bakery', exact: true }).waitFor();
    await page.getByText('What would you like to do?').waitFor();
    const sections = await sidebar(page).locator('.nav-group-heading').allTextContents();
    assert.deepEqual(
      sections.map((s) => s.trim()),
      ['Purchases', 'Accounting', 'Reports']
    );
    assert.deepEqual(await groupLabels(page, 'Purchases'), ['Bills', 'Bill Payments', 'Vendors', 'Owed to Owner']);
    assert.deepEqual(await groupLabels(page, 'Reports'), [
      'Profit & Loss',
      'Balance Sheet',
      'Trial Balance',
      'General Ledger',
      'Payables Aging',
      'GIFI (for the T2)'
    ]);
    assert.equal(await sidebar(page).getByRole('link', { name: 'Home' }).getAttribute('aria-current'), 'page');
    await screenshot(page, 'main-shell.png');

    // A route inside the shell, then another company, then back: the route stays.
    await sidebar(page).getByRole('link', { name: 'Bill Payments' }).click();
    await page.getByRole('heading', { name: 'Bill payments' }).waitFor();
    assert.equal(await sidebar(page).getByRole('link', { name: 'Bill Payments' }).getAttribute('aria-current'), 'page');
    assert.equal(
      await sidebar(page).getByRole('link', { name: 'Bills', exact: true }).getAttribute('aria-current'),
      null
    );

    await sidebar(page).getByRole('button', { name: 'Switch company' }).click();
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    assert.equal(await page.title(), 'Bexlor Accounting');
    await page.getByRole('button', { name: 'Add another company' }).click();
    await page.getByRole('heading', { name: 'Add a company' }).waitFor();
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await page.getByRole('button', { name: 'Add another company' }).click();
    await createAndSkip(page, 'acme');

    await sidebar(page).getByRole('button', { name: 'Switch company' }).click();
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    const badges = await page.locator('.company-button .badge').allTextContents();
    assert.deepEqual(badges.sort(), ['A', 'MS']);
    await screenshot(page, 'chooser.png');
    await page.getByRole('button', { name: /Maple Street Bakery/ }).click();
    await page.getByRole('heading', { name: 'Bill payments' }).waitFor();
    assert.equal(await page.title(), 'Maple Street Bakery · Bexlor Accounting');
  }));

test('failed commands show their text in red where they happened', () =>
  withHost(async (host, page) => {
    await host.invoke('create_company', { name: 'Acme', fiscalYearStartMonth: 1, modules: ['purchases'] });
    await scriptCommands(page, {
      open_company: { err: 'This company file is damaged. Restore it from a backup.' },
      finish_setup: { err: 'The disk is full.' },
      close_company: { err: 'The company could not be closed.' }
    });
    await page.goto(host.url);
    await page.getByRole('button', { name: /Acme/ }).click();
    await expectRedText(page, 'This company file is damaged. Restore it from a backup.');
    await page.getByRole('button', { name: /Acme/ }).waitFor({ state: 'visible' });
    assert.equal(await page.getByRole('button', { name: /Acme/ }).isEnabled(), true);

    await page.unroute('**/__invoke');
    await scriptCommands(page, {
      finish_setup: { err: 'The disk is full.' },
      close_company: { err: 'The company could not be closed.' }
    });
    await page.getByRole('button', { name: /Acme/ }).click();
    await page.getByRole('button', { name: "I'll set things up myself" }).click();
    await expectRedText(page, 'The disk is full.');

    await page.unroute('**/__invoke');
    await scriptCommands(page, { close_company: { err: 'The company could not be closed.' } });
    await page.getByRole('button', { name: "I'll set things up myself" }).click();
    await page.getByRole('heading', { name: 'Acme', exact: true }).waitFor();
    await sidebar(page).getByRole('button', { name: 'Switch company' }).click();
    await expectRedText(page, 'The company could not be closed.');
    await page.getByRole('heading', { name: 'Acme', exact: true }).waitFor();
  }));

test('sidebar folding is kept in local storage and the current group stays open', () =>
  withHost(async (host, page) => {
    await page.goto(host.url);
    await createAndSkip(page, 'Acme');
    await page.evaluate(() => localStorage.setItem('nav-folded', '["reports","other"]'));
    await page.reload();
    await page.getByRole('heading', { name: 'Acme', exact: true }).waitFor();
    const reports = sidebar(page).getByRole('button', { name: 'Reports', exact: true });
    assert.equal(await reports.getAttribute('aria-expanded'), 'false');
    assert.equal(await sidebar(page).getByRole('link', { name: 'Trial Balance' }).count(), 0);

    const purchases = sidebar(page).getByRole('button', { name: 'Purchases', exact: true });
    await purchases.click();
    assert.equal(await purchases.getAttribute('aria-expanded'), 'false');
    assert.equal(await page.evaluate(() => localStorage.getItem('nav-folded')), '["reports","purchases"]');

    // Showing a bill opens its folded group; leaving closes it again.
    await page.goto(`${host.url}/payables/bills/3`);
    await page.getByRole('heading', { name: 'Bill', exact: true }).waitFor();
    assert.equal(await purchases.getAttribute('aria-expanded'), 'true');
    assert.equal(
      await sidebar(page).getByRole('link', { name: 'Bills', exact: true }).getAttribute('aria-current'),
      'page'
    );
    await sidebar(page).getByRole('link', { name: 'Home' }).click();
    await page.getByText('What would you like to do?').waitFor();
    assert.equal(await purchases.getAttribute('aria-expanded'), 'false');

    // An unknown address is the error page inside the shell.
    await page.goto(`${host.url}/no/such/page`);
    await page.getByRole('heading', { name: '404' }).waitFor();
    await page.getByText('Not found: /no/such/page').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Switch company' }).count(), 1);

    await page.evaluate(() => localStorage.setItem('nav-folded', '{"reports":true}'));
    await page.goto(host.url);
    await page.getByRole('heading', { name: 'Acme', exact: true }).waitFor();
    assert.equal(await reports.getAttribute('aria-expanded'), 'true');
  }));

test('backup reminder: the days text, Later, and backing up', () =>
  withHost(async (host, page) => {
    await page.goto(host.url);
    await createAndSkip(page, 'Acme');
    const status = (await host.invoke('get_backup_status')).ok;
    await scriptCommands(page, { get_backup_status: { ok: { ...status, due: true, daysSince: 12 } } });
    await page.clock.install();
    await page.reload();
    const reminder = page.getByRole('alert').filter({ hasText: 'Time for a backup.' });
    await reminder.waitFor();
    assert.match(await reminder.textContent(), /The last backup was 12 days ago\./);
    assert.match(await reminder.textContent(), /Backups go to Documents on this computer;/);

    await reminder.getByRole('button', { name: 'Later' }).click();
    assert.equal(await reminder.count(), 0);
    await page.getByRole('link', { name: 'Chart of Accounts' }).first().click();
    await page.getByRole('heading', { name: 'Chart of accounts' }).waitFor();
    assert.equal(await page.getByText('Time for a backup.').count(), 0);

    // Opening a company again brings the reminder back; backing up gives the green line.
    await sidebar(page).getByRole('button', { name: 'Switch company' }).click();
    await page.getByRole('button', { name: /Acme/ }).click();
    await reminder.waitFor();
    await reminder.getByRole('button', { name: 'Back up now' }).click();
    const done = page.getByRole('status').filter({ hasText: 'Backed up to' });
    await done.waitFor();
    assert.equal(await done.textContent(), `Backed up to ${status.folder}.`);
    await page.clock.fastForward(5000);
    assert.equal(await done.count(), 1);
    await page.clock.fastForward(1500);
    await done.waitFor({ state: 'detached' });
  }));

test('a failed backup shows its text in the reminder', () =>
  withHost(async (host, page) => {
    await page.goto(host.url);
    await createAndSkip(page, 'Acme');
    const status = (await host.invoke('get_backup_status')).ok;
    await scriptCommands(page, {
      get_backup_status: { ok: { ...status, due: true, daysSince: null, defaultFolder: false } },
      back_up_company: { err: 'The backup folder is not there. Choose another one in Settings.' }
    });
    await page.reload();
    const reminder = page.getByRole('alert').filter({ hasText: 'Time for a backup.' });
    await reminder.waitFor();
    assert.match(await reminder.textContent(), /These books haven't been backed up yet\./);
    assert.doesNotMatch(await reminder.textContent(), /Backups go to Documents/);
    await reminder.getByRole('button', { name: 'Back up now' }).click();
    await expectRedText(page, 'The backup folder is not there. Choose another one in Settings.');
  }));

test("the demo and an accountant's copy show their banners", () =>
  withHost(async (host, page) => {
    await host.invoke('create_company', { name: 'Acme', fiscalYearStartMonth: 1, modules: [] });
    const acme = (await host.invoke('open_company', { file: 'acme.sqlite' })).ok;
    await host.invoke('close_company');
    const demo = { ...acme, name: 'Demo Store', file: 'demo.sqlite', demo: true, setupDone: true };
    const copy = {
      ...acme,
      setupDone: true,
      accountantCopy: { madeAt: '2026-03-09 14:00:00', ownEntries: 1, unsentEntries: 1 }
    };
    let pressed = 'Cancel';
    const calls = await scriptCommands(page, {
      'plugin:dialog|message': () => ({ ok: pressed }),
      reset_demo: { ok: demo },
      open_demo: { ok: demo },
      open_company: { ok: copy },
      current_company: () => (calls.some((c) => c.cmd === 'open_company') ? { ok: copy } : undefined)
    });
    await page.goto(host.url);
    await page.getByRole('button', { name: 'Try the demo' }).click();
    await page.getByText('This is the demo company.').waitFor();
    assert.equal(calls.filter((c) => c.cmd === 'get_backup_status').length, 0);
    assert.equal(await page.locator('.demo-watermark').textContent(), 'DEMO');

    // Resetting asks first; only "Yes" resets, and then Home is shown.
    await page.getByRole('link', { name: 'Chart of Accounts' }).first().click();
    await page.getByRole('button', { name: 'Reset demo' }).click();
    await page.getByRole('button', { name: 'Reset demo' }).waitFor();
    const ask = calls.find((c) => c.cmd === 'plugin:dialog|message');
    assert.deepEqual(ask.args, {
      message: 'Reset the demo? Everything you entered is removed and the sample data starts fresh.',
      title: 'Bexlor Accounting',
      kind: 'warning',
      buttons: { OkCancelCustom: ['Yes', 'Cancel'] }
    });
    assert.equal(calls.filter((c) => c.cmd === 'reset_demo').length, 0);
    pressed = 'Yes';
    await page.getByRole('button', { name: 'Reset demo' }).click();
    await page.getByText('What would you like to do?').waitFor();
    assert.equal(calls.filter((c) => c.cmd === 'reset_demo').length, 1);
    await page.getByRole('button', { name: 'Set up your own company' }).click();

    await page.getByRole('button', { name: /Acme/ }).click();
    const banner = page.locator('.banner.blue');
    await banner.waitFor();
    assert.match(await banner.textContent(), /Accountant's copy of Acme's books, sent March 9, 2026\./);
    assert.match(await banner.textContent(), /1 entry not sent yet\./);
    assert.equal(await sidebar(page).getByRole('link', { name: 'Send Changes to Client' }).count(), 1);
    await banner.getByRole('link', { name: 'Send changes to client' }).click();
    await page.getByRole('heading', { name: 'Send Changes to Client', exact: true }).waitFor();
    assert.equal(await banner.getByRole('link').count(), 0);
    assert.equal(await page.getByText('Time for a backup.').count(), 0);
  }));
