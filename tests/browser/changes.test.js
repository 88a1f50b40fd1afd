// The whole round trip with an accountant by clicking, in one test host with scripted file
// dialogs: the client sends the package, the chooser opens it, the accountant exports the
// changes, and the client brings them in.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { browserSuite, expectRedText, invokeOk as ok, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

async function accountIds(host) {
  return Object.fromEntries((await ok(host, 'list_accounts')).map((a) => [a.number, a.id]));
}

// A two-line entry from one account to another, by their numbers.
async function postEntry(host, { date, memo, debit, credit, cents, description = '' }) {
  const id = await accountIds(host);
  return ok(host, 'post_journal_entry', {
    entry: {
      date,
      memo,
      lines: [
        { accountId: id[debit], debitCents: cents, creditCents: 0, description },
        { accountId: id[credit], debitCents: 0, creditCents: cents }
      ]
    }
  });
}

function localToday() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

async function switchCompany(page, name) {
  await page.getByRole('button', { name: 'Switch company' }).click();
  await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
  // The client's own books: the row without the copy's label.
  await page.getByRole('button', { name: `${name} Open →` }).click();
  await page.locator('.sidebar-company-name', { hasText: name }).waitFor();
}

test('a package goes to the accountant and the changes come back by clicking', () =>
  withHost(async (host, page) => {
    const pkg = path.join(host.home, 'Maple books');
    const changes = path.join(host.home, 'Changes from Pat');
    const problems = path.join(host.home, 'problems.bexlorchanges');
    const client = await ok(host, 'create_company', { name: 'Maple & Co. Ltd', fiscalYearStartMonth: 1, modules: [] });
    await ok(host, 'open_company', { file: client.file });
    await ok(host, 'finish_setup');
    await postEntry(host, { date: '2026-01-15', memo: 'January rent', debit: '6100', credit: '1010', cents: 150000 });

    // The dialogs answer by their titles; a chosen name without its ending gets one.
    const answers = {
      'Save the package for your accountant': pkg,
      'Choose the file your client sent you': `${pkg}.zip`,
      'Save your changes for your client': changes,
      'Choose the file your accountant sent you': `${changes}.bexlorchanges`
    };
    const calls = await scriptCommands(page, {
      'plugin:dialog|save': (call) => ({ ok: answers[call.args.options.title] }),
      'plugin:dialog|open': (call) => ({ ok: answers[call.args.options.title] })
    });
    const dialog = (title) => calls.find((c) => c.cmd.startsWith('plugin:dialog') && c.args.options.title === title);

    // 1. The client's face sends the package.
    await page.goto(host.url);
    await page.getByRole('link', { name: 'Your Accountant' }).click();
    await page.getByRole('heading', { name: 'Your Accountant', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Save a package for my accountant' }).click();
    await page.getByText(`Saved to ${pkg}.zip. Attach it to an email to your accountant.`).waitFor();
    assert.equal(
      dialog('Save the package for your accountant').args.options.defaultPath,
      `Maple & Co. Ltd for accountant ${localToday()}.zip`
    );
    await screenshot(page, 'accountant-client-face.png');

    // 2. The chooser opens it, asking for the profile first.
    await page.getByRole('button', { name: 'Switch company' }).click();
    await page.getByRole('button', { name: "Open a client's books" }).click();
    await page.getByRole('heading', { name: 'Welcome, accountant' }).waitFor();
    await page.getByLabel('Your name').fill('Pat');
    await page.getByLabel(/Firm/).fill('Ledger & Co');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('heading', { name: "Open Maple & Co. Ltd's books?" }).waitFor();
    await page.getByText(/The latest entry is dated January 15, 2026\./).waitFor();
    await screenshot(page, 'accountant-chooser-confirm.png');
    await page.getByRole('button', { name: 'Open the books' }).click();
    await page.locator('.banner.blue').getByText("Accountant's copy").waitFor();

    // 3. The accountant's face exports what was added.
    await ok(host, 'create_account', { account: { number: '6999', name: 'Year-end adjustments', type: 'expense' } });
    await postEntry(host, {
      date: '2026-03-31',
      memo: 'Accrued rent',
      debit: '6999',
      credit: '2000',
      cents: 25000,
      description: 'March'
    });
    // The chooser opened the copy on the page it was on; the accountant comes back to it.
    await page.getByRole('link', { name: 'General Journal' }).click();
    await page.getByText('Accrued rent').waitFor();
    await page.getByRole('link', { name: 'Send changes to client', exact: true }).click();
    await page.getByRole('heading', { name: 'Send Changes to Client', exact: true }).waitFor();
    const banner = page.locator('.banner.blue');
    await banner.getByText('1 entry not sent yet.').waitFor();
    assert.equal(await banner.getByRole('link', { name: 'Send changes to client' }).count(), 0);
    await page.getByText('Pat, Ledger & Co').waitFor();
    await page.getByText('6999 · Year-end adjustments').first().waitFor();
    await page.getByText('Not sent yet', { exact: true }).waitFor();
    await screenshot(page, 'accountant-copy-face.png');
    await page.getByRole('button', { name: 'Save changes for my client' }).click();
    await page.getByText(`Saved to ${changes}.bexlorchanges. Email it to Maple & Co. Ltd;`).waitFor();
    await page.getByText('Sent', { exact: true }).waitFor();
    await banner.getByText('not sent yet').waitFor({ state: 'detached' });
    assert.equal(
      dialog('Save your changes for your client').args.options.defaultPath,
      `Changes for Maple & Co. Ltd from Ledger & Co ${localToday()}.bexlorchanges`
    );

    // 4. The client's face brings the changes in.
    await switchCompany(page, 'Maple & Co. Ltd');
    await page.getByRole('link', { name: 'Your Accountant' }).click();
    await page.getByRole('button', { name: 'Choose the changes file' }).click();
    await page.getByText('Pat (Ledger & Co)', { exact: true }).waitFor();
    await page.getByText('6999 · Year-end adjustments — new account').waitFor();
    await page.getByText('New', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Bring in 1 entry and 1 account' }).click();
    await page.getByText('Done: 1 entry was posted to your books.').waitFor();
    await page.getByText(/· 1 entry from Pat \(Ledger & Co\)$/).waitFor();
    const posted = await ok(host, 'list_journal_entries', { from: '2026-03-31', to: '2026-03-31' });
    assert.equal(posted.length, 1);
    assert.equal(posted[0].memo, 'Accrued rent');

    // The same file again is all in already; a file with a problem can't be brought in.
    const file = JSON.parse(readFileSync(`${changes}.bexlorchanges`, 'utf8'));
    file.entries.push({
      ...file.entries[0],
      uid: `${file.copyId}-99`,
      memo: 'Ghost',
      lines: [
        { ...file.entries[0].lines[0], accountNumber: '8888', accountName: 'Ghost account' },
        file.entries[0].lines[1]
      ]
    });
    writeFileSync(problems, JSON.stringify(file, null, 2));
    answers['Choose the file your accountant sent you'] = problems;
    await page.getByRole('button', { name: 'Choose the changes file' }).click();
    await page.getByText('Already brought in').waitFor();
    await expectRedText(page, "Account 8888 (Ghost account) isn't in your books.");
    await expectRedText(page, 'Nothing is brought in until the problems marked above are sorted out.');
    assert.equal(await page.getByText('Done: 1 entry').count(), 0);
    await page.getByRole('button', { name: 'Cancel' }).scrollIntoViewIfNeeded();
    await screenshot(page, 'accountant-preview-problem.png');
  }));

test('an accountant without a profile is asked for it before the changes can be saved', () =>
  withHost(async (host, page) => {
    const pkg = path.join(host.home, 'books.zip');
    const client = await ok(host, 'create_company', { name: 'Birch Ltd', fiscalYearStartMonth: 1, modules: [] });
    await ok(host, 'open_company', { file: client.file });
    await ok(host, 'finish_setup');
    await ok(host, 'make_accountant_package', { path: pkg });
    await ok(host, 'set_accountant_profile', { profile: { name: 'Pat', firm: null } });
    const copy = await ok(host, 'open_accountant_package', { path: pkg });
    await ok(host, 'open_company', { file: copy.file });
    await postEntry(host, { date: '2026-03-31', memo: '', debit: '6100', credit: '1010', cents: 1000 });
    rmSync(path.join(host.home, 'data', 'ca.bexlor.accounting', 'settings.json'));

    await page.goto(`${host.url}/accountant`);
    const save = page.getByRole('button', { name: 'Save changes for my client' });
    await save.waitFor();
    await page.getByText('Journal entry', { exact: true }).waitFor();
    assert.equal(await save.isDisabled(), true);
    await page.getByLabel('Your name').fill('Robin');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Robin', { exact: true }).waitFor();
    assert.equal(await save.isDisabled(), false);
    assert.deepEqual(await ok(host, 'accountant_profile'), { name: 'Robin', firm: null });
  }));
