// "Open a client's books" against the host's real accountant commands: a package made from a
// client's books, the profile form on first use, the confirmation with its replace and unsent
// warnings, and the opened copy with its banner.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { browserSuite, invokeOk as ok, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

async function postEntries(host, count) {
  const accounts = await ok(host, 'list_accounts');
  const id = Object.fromEntries(accounts.map((a) => [a.number, a.id]));
  for (let i = 1; i <= count; i++)
    await ok(host, 'post_journal_entry', {
      entry: {
        date: `2026-03-0${i}`,
        memo: `Entry ${i}`,
        lines: [
          { accountId: id['1000'], debitCents: 1000 * i, creditCents: 0 },
          { accountId: id['4000'], debitCents: 0, creditCents: 1000 * i }
        ]
      }
    });
}

test("an accountant opens a client's books, replacing an earlier copy with unsent entries", () =>
  withHost(async (host, page) => {
    // The client's books, sent once and opened on this computer, with two entries of the
    // accountant's own not sent back; then a newer package of the same books.
    const pkg = path.join(host.home, 'Maple books.zip');
    const client = await ok(host, 'create_company', { name: 'Maple & Co. Ltd', fiscalYearStartMonth: 1, modules: [] });
    await ok(host, 'open_company', { file: client.file });
    await ok(host, 'finish_setup');
    await postEntries(host, 2);
    await ok(host, 'make_accountant_package', { path: pkg });
    const copy = await ok(host, 'open_accountant_package', { path: pkg });
    await ok(host, 'open_company', { file: copy.file });
    await postEntries(host, 2);
    await ok(host, 'open_company', { file: client.file });
    await ok(host, 'make_accountant_package', { path: pkg });
    await ok(host, 'close_company');

    const calls = await scriptCommands(page, { 'plugin:dialog|open': { ok: pkg } });
    await page.goto(host.url);
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page.getByRole('button', { name: "Open a client's books" }).click();
    await page.getByRole('heading', { name: 'Welcome, accountant' }).waitFor();
    await page.getByLabel('Your name').fill('  Pat Accountant ');
    await page.getByLabel(/Firm/).fill('Ledger & Co');
    await screenshot(page, 'accountant-profile.png');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('heading', { name: "Open Maple & Co. Ltd's books?" }).waitFor();
    assert.deepEqual(await ok(host, 'accountant_profile'), { name: 'Pat Accountant', firm: 'Ledger & Co' });
    await page.getByText(/The latest entry is dated March 2, 2026\./).waitFor();
    const note = (await page.locator('.note.amber').textContent()).replace(/\s+/g, ' ');
    assert.match(note, /This replaces your earlier copy of Maple & Co\. Ltd's books\./);
    assert.match(note, /It has 2 entries you haven't sent yet\. To keep them, open the earlier copy/);
    await screenshot(page, 'accountant-confirm.png');

    await page.getByRole('button', { name: 'Open the books' }).click();
    await page.locator('.sidebar-company-name', { hasText: 'Maple & Co. Ltd' }).waitFor();
    const banner = page.locator('.banner.blue');
    await banner.getByText("Accountant's copy").waitFor();
    assert.match((await banner.textContent()).replace(/\s+/g, ' '), /of Maple & Co\. Ltd's books, sent /);
    await screenshot(page, 'accountant-copy-open.png');
    assert.ok(calls.some((c) => c.cmd === 'open_accountant_package' && c.args.path === pkg));
    const current = await ok(host, 'current_company');
    assert.equal(current.file, 'maple-co-ltd-accountant-copy.sqlite');
    assert.equal(current.accountantCopy.ownEntries, 0);

    // Back in the chooser the copy carries its label.
    await ok(host, 'close_company');
    await page.goto(host.url);
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    const row = page.getByRole('button', { name: /Maple & Co\. Ltd Accountant's copy/ });
    await row.waitFor();
    await screenshot(page, 'accountant-copy-listed.png');
  }));
