// The chooser's restore and client's-books roads, with the file dialogs answered by script.
// Restoring uses the host's real backup commands.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { browserSuite, expectRedText, scriptCommands } from './harness.js';

const withHost = browserSuite();

test('restoring a backup asks first, then opens the restored company', () =>
  withHost(async (host, page) => {
    await host.invoke('create_company', { name: 'Acme', fiscalYearStartMonth: 1, modules: [] });
    await host.invoke('open_company', { file: 'acme.sqlite' });
    await host.invoke('finish_setup');
    const backup = (await host.invoke('back_up_company')).ok;
    await host.invoke('close_company');
    const backupPath = path.join(backup.folder, backup.fileName);

    const calls = await scriptCommands(page, { 'plugin:dialog|open': { ok: backupPath } });
    await page.goto(host.url);
    await page.getByRole('button', { name: 'Restore from a backup' }).click();
    await page.getByRole('heading', { name: 'Restore Acme?' }).waitFor();
    const dialog = calls.find((c) => c.cmd === 'plugin:dialog|open');
    assert.equal(dialog.args.options.title, 'Choose a backup to restore');
    assert.deepEqual(dialog.args.options.filters, [
      { name: 'Bexlor Accounting backup', extensions: ['bexlorbackup', 'sqlite'] }
    ]);
    assert.equal(await page.getByTitle(backupPath).textContent(), backupPath);
    await page.getByText('This backup has no journal entries yet.').waitFor();
    await page.getByText(/This replaces the Acme books on this computer with the backup\./).waitFor();

    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page.getByRole('button', { name: 'Restore from a backup' }).click();
    await page.getByRole('button', { name: 'Restore and open' }).click();
    await page.locator('.sidebar-company-name', { hasText: 'Acme' }).waitFor();
    assert.ok(calls.some((c) => c.cmd === 'restore_backup' && c.args.path === backupPath));
  }));

test('a cancelled dialog does nothing; a failed inspection shows its text', () =>
  withHost(async (host, page) => {
    let chosen = null;
    const calls = await scriptCommands(page, { 'plugin:dialog|open': () => ({ ok: chosen }) });
    await page.goto(host.url);
    await page.getByRole('heading', { name: "Welcome! Let's set up your business" }).waitFor();
    await page.getByRole('button', { name: 'Restore from a backup' }).click();
    await page.getByRole('button', { name: 'Restore from a backup' }).waitFor();
    assert.equal(calls.filter((c) => c.cmd === 'inspect_backup').length, 0);

    chosen = path.join(host.home, 'not-a-backup.bexlorbackup');
    const refusal = (await host.invoke('inspect_backup', { path: chosen })).err;
    assert.equal(typeof refusal, 'string');
    await page.getByRole('button', { name: 'Restore from a backup' }).click();
    await expectRedText(page, refusal);
  }));

test("an accountant names themselves once, then opens a client's books", () =>
  withHost(async (host, page) => {
    await host.invoke('create_company', { name: 'Acme', fiscalYearStartMonth: 1, modules: [] });
    const pkg = '/tmp/Acme books.zip';
    let savedName = '';
    const calls = await scriptCommands(page, {
      'plugin:dialog|open': { ok: pkg },
      accountant_profile: () => ({ ok: { name: savedName, firm: null } }),
      set_accountant_profile: (call) => ((savedName = call.args.profile.name), { ok: null }),
      inspect_accountant_package: {
        ok: {
          name: 'Acme',
          madeAt: '2026-03-09 10:00:00',
          lastEntryDate: '2026-03-01',
          file: 'acme.sqlite',
          replaces: true,
          unsentEntries: 1
        }
      },
      open_accountant_package: { ok: { file: 'acme.sqlite', name: 'Acme', accountantCopy: true } }
    });
    await page.goto(host.url);
    await page.getByRole('button', { name: "Open a client's books" }).click();
    await page.getByRole('heading', { name: 'Welcome, accountant' }).waitFor();
    await page.getByLabel('Your name').fill('Pat Accountant');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('heading', { name: "Open Acme's books?" }).waitFor();
    assert.deepEqual(calls.find((c) => c.cmd === 'set_accountant_profile').args, {
      profile: { name: 'Pat Accountant', firm: null }
    });
    await page.getByText('Sent March 9, 2026').waitFor();
    await page.getByText(/The latest entry is dated March 1, 2026\./).waitFor();
    const note = await page.locator('.note.amber').textContent();
    assert.match(note.replace(/\s+/g, ' '), /It has 1 entry you haven't sent yet\. To keep it, open the earlier copy/);

    // With a name saved the confirmation follows the dialog directly.
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('button', { name: "Open a client's books" }).click();
    await page.getByRole('heading', { name: "Open Acme's books?" }).waitFor();
    await page.getByRole('button', { name: 'Open the books' }).click();
    await page.getByRole('heading', { name: 'Welcome, Acme!' }).waitFor();
  }));

test("the client's books commands' own failures are shown", () =>
  withHost(async (host, page) => {
    await scriptCommands(page, { 'plugin:dialog|open': { ok: '/tmp/books.zip' } });
    const expected = (await host.invoke('accountant_profile')).err ?? null;
    await page.goto(host.url);
    await page.getByRole('button', { name: "Open a client's books" }).click();
    if (expected) await expectRedText(page, expected);
    else await page.getByRole('heading', { name: /Welcome, accountant|Open .*'s books\?/ }).waitFor();
  }));

test('the program version shows in the chooser', () =>
  withHost(async (host, page) => {
    await scriptCommands(page, { 'plugin:app|version': { ok: '0.7.7' } });
    await page.goto(host.url);
    await page.getByText('Version 0.7.7').waitFor();
  }));

test('in the window the same pages talk through the message handler', () =>
  withHost(async (host, page) => {
    // A stand-in for the shell's script handler, relaying each call to the host.
    await page.addInitScript(() => {
      window.__posted = [];
      window.webkit = {
        messageHandlers: {
          bexlor: {
            postMessage(text) {
              const { id, cmd, args } = JSON.parse(text);
              window.__posted.push({ id, cmd, args });
              fetch('/__invoke?relayed', {
                method: 'POST',
                headers: { 'content-type': 'application/json' },
                body: JSON.stringify({ cmd, args })
              })
                .then((r) => r.json())
                .then((a) => window.__bexlorReply(id, 'ok' in a, 'ok' in a ? a.ok : a.err));
            }
          }
        }
      };
    });
    const overHttp = await scriptCommands(page);
    await page.goto(host.url);
    await page.getByRole('heading', { name: "Welcome! Let's set up your business" }).waitFor();
    await page.getByLabel('Business name').fill('Acme');
    await page.getByRole('button', { name: 'Set up company' }).click();
    await page.getByRole('heading', { name: 'Welcome, Acme!' }).waitFor();
    const posted = await page.evaluate(() => window.__posted);
    const names = posted.map((p) => p.cmd);
    for (const name of ['current_company', 'list_companies', 'create_company', 'open_company'])
      assert.ok(names.includes(name), name);
    assert.equal(new Set(posted.map((p) => p.id)).size, posted.length);
    assert.deepEqual(posted.find((p) => p.cmd === 'create_company').args, {
      name: 'Acme',
      fiscalYearStartMonth: 1,
      modules: ['purchases']
    });
    // The pages themselves sent nothing over HTTP: every call went through the handler.
    assert.equal(overHttp.length, 0);
  }));
