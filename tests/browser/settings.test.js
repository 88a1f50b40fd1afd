// Settings: the tabs, the company form, the lock date, the features with their cascade,
// and the backups page.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  browserSuite,
  expectRedText,
  openCompany,
  screenshot,
  scriptCommands,
  scriptShell,
  shellCalls
} from './harness.js';

const withHost = browserSuite();

// A company that is open and set up, as a corporation.
const withSetUpCompany = (name, fn) => withHost(fn, (host) => openCompany(host, name, { modules: ['purchases'] }));

const script = scriptShell;
const button = (page, name) => page.getByRole('button', { name, exact: true });
const tabs = (page) => page.getByRole('navigation', { name: 'Settings' }).getByRole('link').allTextContents();

test('company details: changed, saved, refused, and the structure notes', () =>
  withSetUpCompany('Fundy Tours', async (host, page) => {
    await page.goto(`${host.url}/settings`);
    await page.getByLabel('Business name').waitFor();
    assert.deepEqual(await tabs(page), ['Company', 'Features', 'Backups', 'Import']);
    const save = page.locator('.save-row').getByRole('button', { name: 'Save' });
    assert.equal(await save.isDisabled(), true);
    await page.getByLabel('City').fill('Saint John');
    assert.equal(await save.isDisabled(), false);
    await page.getByLabel('City').fill('');
    assert.equal(await save.isDisabled(), true, 'typing a change back makes the form unchanged');

    const structure = page.getByLabel('Business structure');
    const note = page.locator('.field-note').first();
    assert.equal(await note.textContent(), 'Corporations get the GIFI report for the T2.');
    await structure.selectOption('sole_proprietorship');
    assert.match(await note.textContent(), /^Saving renames the starter equity accounts \(3000, 3100, 3200\)/);

    await page.getByLabel('Business name').fill(' ');
    await save.click();
    const refusal = await host.invoke('update_company_details', { details: { name: ' ', fiscalYearStartMonth: 1 } });
    await expectRedText(page, refusal.err);
    assert.equal(await page.getByLabel('Business name').inputValue(), ' ');

    await page.getByLabel('Business name').fill('Fundy Tours Ltd');
    await page.getByLabel('City').fill('Saint John');
    await page.getByLabel('Province').selectOption('NB');
    await save.click();
    await page.locator('.save-row').getByText('Saved.').waitFor();
    assert.equal(await note.textContent(), "You get the T2125 report and Owner's Draws.");
    assert.equal(await page.getByText(refusal.err).count(), 0);
    assert.equal(await page.title(), 'Fundy Tours Ltd · Bexlor Accounting');
    await page.getByRole('link', { name: "Owner's Draws" }).waitFor();
    const stored = (await host.invoke('current_company')).ok;
    assert.equal(stored.city, 'Saint John');
    assert.equal(stored.businessStructure, 'sole_proprietorship');
    assert.equal(await structure.locator('option', { hasText: 'Not chosen yet' }).count(), 0);
    await page.getByLabel('Business name').scrollIntoViewIfNeeded();
    await screenshot(page, 'settings-company.png');
    await page.getByLabel('City').fill('Moncton');
    assert.equal(await page.locator('.save-row').getByText('Saved.').count(), 0, 'a change hides Saved.');
  }));

test('lock the books: save a date, unlock, and the help button', () =>
  withSetUpCompany('Lockers', async (host, page) => {
    await page.goto(`${host.url}/settings`);
    const lock = page.locator('.lock');
    await lock.getByLabel('Locked through').waitFor();
    assert.equal(await lock.getByRole('button', { name: 'Unlock' }).count(), 0);
    assert.equal(await lock.getByRole('button', { name: 'Save' }).isDisabled(), true);
    await lock.getByLabel('Locked through').fill('2026-01-31');
    await lock.getByRole('button', { name: 'Save' }).click();
    await lock.getByText('Locked through January 31, 2026.').waitFor();
    assert.equal((await host.invoke('current_company')).ok.lockedThrough, '2026-01-31');
    await lock.getByRole('button', { name: 'Unlock' }).click();
    await lock.getByText('Unlocked.').waitFor();
    assert.equal(await lock.getByRole('button', { name: 'Unlock' }).count(), 0);
    assert.equal((await host.invoke('current_company')).ok.lockedThrough, null);

    await scriptCommands(page, { set_locked_through: { err: 'Enter a valid date (YYYY-MM-DD).' } });
    await lock.getByLabel('Locked through').fill('2026-02-28');
    await lock.getByRole('button', { name: 'Save' }).click();
    await expectRedText(page, 'Enter a valid date (YYYY-MM-DD).');

    await lock.getByRole('link', { name: 'Help' }).click();
    await page.getByRole('heading', { name: 'Locking the books', exact: true }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/help/lock-date');
  }));

test('features: the toggle cascade, saving, and the tabs following at once', () =>
  withSetUpCompany('Many Hats', async (host, page) => {
    await page.goto(`${host.url}/settings/features`);
    const box = (name) => page.getByRole('checkbox', { name: new RegExp(`^${name}`) });
    await box('Inventory').waitFor();
    assert.equal(await button(page, 'Save').isDisabled(), true);
    await box('Inventory').check();
    assert.equal(await box('Purchases & Payables').isChecked(), true);
    await box('Invoice Scanning').check();
    await box('Purchases & Payables').uncheck();
    assert.equal(await box('Inventory').isChecked(), false);
    assert.equal(await box('Invoice Scanning').isChecked(), false);
    await box('Hold Pay for Employees').check();
    assert.equal(await box('Payroll').isChecked(), true);
    await box('Payroll').uncheck();
    assert.equal(await box('Hold Pay for Employees').isChecked(), false);
    await page.getByText('Needs Payroll').waitFor();

    await box('Sales & Invoicing').check();
    await box('Invoice Scanning').check();
    await button(page, 'Save').click();
    await page.getByText('Saved.').waitFor();
    assert.deepEqual(await tabs(page), ['Company', 'Features', 'Invoicing', 'Invoice Scanning', 'Backups', 'Import']);
    assert.deepEqual((await host.invoke('current_company')).ok.modules, ['purchases', 'sales', 'invoice_scanning']);
    await page.getByRole('link', { name: 'Invoices', exact: true }).waitFor();
    await screenshot(page, 'settings-features.png');

    await scriptCommands(page, { set_modules: { err: 'Inventory needs Purchases & Payables to be turned on.' } });
    await box('Inventory').check();
    await button(page, 'Save').click();
    await expectRedText(page, 'Inventory needs Purchases & Payables to be turned on.');
    assert.equal(await box('Inventory').isChecked(), true, 'the form keeps what was ticked');
  }));

test('backups page: back up now, see it listed, change the folder and go back to the default', () =>
  withSetUpCompany('Safe Keeping', async (host, page) => {
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/settings/backups`);
    await page.getByText("These books haven't been backed up yet.").waitFor();
    await page.getByText("This is the default folder, on this computer's own drive.").waitFor();
    assert.equal(await page.getByRole('heading', { name: 'Recent backups' }).count(), 0);
    assert.equal(await button(page, 'Use default').count(), 0);
    await screenshot(page, 'settings-backups-empty.png');

    await button(page, 'Back up now').click();
    const success = page.locator('.success');
    await success.waitFor();
    const status = (await host.invoke('get_backup_status')).ok;
    const made = status.recent[0];
    assert.equal(await success.textContent(), `Backed up to ${made.folder} as ${made.fileName}.`);
    await page.getByRole('heading', { name: 'Recent backups' }).waitFor();
    const row = page.locator('table.recent tbody tr');
    assert.equal(await row.count(), 1);
    assert.equal(await row.locator('td').nth(1).textContent(), made.fileName);
    assert.match(await row.locator('td').nth(2).textContent(), /^\d+ KB$|^\d+\.\d MB$/);
    assert.match(await page.locator('.last').textContent(), /^Last backup: .+ \(today\)$/);
    await screenshot(page, 'settings-backups.png');

    // A cancelled folder dialog calls nothing and says nothing.
    await button(page, 'Change…').click();
    await page.waitForFunction(() => !document.querySelector('.folder-box button:disabled'));
    assert.equal(await success.count(), 0);
    assert.equal(calls.filter((c) => c.cmd === 'set_backup_folder').length, 0);

    const usb = path.join(host.home, 'USB');
    mkdirSync(usb);
    await script(host, 'plugin:dialog|open', { ok: usb });
    await button(page, 'Change…').click();
    await page.getByText('Backups will go to the new folder on this computer.').waitFor();
    assert.equal(await page.locator('.folder-path').textContent(), usb);
    const dialog = (await shellCalls(host)).filter((c) => c.cmd === 'plugin:dialog|open').at(-1);
    assert.equal(dialog.args.options.title, 'Choose where to keep backups');
    assert.equal(dialog.args.options.directory, true);
    assert.equal(dialog.args.options.defaultPath, made.folder);
    assert.equal(await page.getByText("This is the default folder, on this computer's own drive.").count(), 0);

    await button(page, 'Use default').click();
    await page.getByText('Backups will go to Documents on this computer.').waitFor();
    assert.equal(await page.locator('.folder-path').textContent(), made.folder);
    assert.deepEqual(
      calls.filter((c) => c.cmd === 'set_backup_folder').map((c) => c.args),
      [{ folder: usb }, { folder: null }]
    );
  }));
