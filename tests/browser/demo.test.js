// The demo company from the first-run chooser: building it, its screens, resetting it, leaving
// it, and the DEMO mark on printed pages. Halifax time, with the host's and the pages' clocks
// fixed on 10 March 2027.
process.env.TZ = 'America/Halifax';

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import {
  artifacts,
  browserSuite,
  expectRedText,
  openCompany,
  screenshot,
  scriptCommands,
  setHostClock
} from './harness.js';

const withHost = browserSuite();
const now = '2027-03-10 15:00:00';

async function fixClocks(host, page) {
  await setHostClock(host, now);
  await page.clock.setFixedTime(new Date('2027-03-10T15:00:00Z'));
}

// Holds the named command until release() is called, so its busy label can be seen.
async function holdCommand(page, cmd) {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/__invoke', async (route) => {
    const call = JSON.parse(route.request().postData() ?? '{}');
    if (call.cmd === cmd) await held;
    return route.fallback();
  });
  return release;
}

const entries = async (host) =>
  (await host.invoke('list_journal_entries', { from: '2000-01-01', to: '2099-12-31' })).ok;

// For each page of a PDF, its letters over 40 points high, left to right: the watermark's, as
// the text of the page holds them one by one among its own.
function largeLettersByPage(file) {
  const pages = Number(/^Pages:\s+(\d+)$/mu.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
  return Array.from({ length: pages }, (_, i) => {
    const page = String(i + 1);
    const boxes = execFileSync('pdftotext', ['-bbox', '-f', page, '-l', page, file, '-'], { encoding: 'utf8' });
    const words = [...boxes.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</gu)];
    return words
      .filter((w) => Number(w[3]) - Number(w[2]) > 40)
      .sort((a, b) => Number(a[1]) - Number(b[1]))
      .map((w) => w[4])
      .join('');
  });
}

async function printLedger(host, page, name, shown) {
  await page.goto(`${host.url}/reports/ledger?from=2026-11-01&to=2027-03-10`);
  await page.getByText(shown).first().waitFor();
  await page.emulateMedia({ media: 'print' });
  const file = path.join(artifacts, name);
  await page.pdf({ path: file, format: 'Letter' });
  await page.emulateMedia({ media: 'screen' });
  return largeLettersByPage(file);
}

test('the demo is built from the first-run chooser, reset, left and printed with its mark', () =>
  withHost(async (host, page) => {
    await fixClocks(host, page);
    const calls = await scriptCommands(page);
    await page.goto(host.url);
    await page.getByText("Welcome! Let's set up your business").waitFor();
    const release = await holdCommand(page, 'open_demo');
    await page.getByRole('button', { name: 'Try the demo' }).click();
    const busy = page.getByRole('button', { name: 'Setting up the demo…' });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    await screenshot(page, 'demo-setting-up.png');
    release();
    await page.getByText('This is the demo company.').waitFor();
    await page.getByRole('heading', { name: 'Harbourview Outfitters (Demo)' }).waitFor();
    assert.equal(await page.getByText('Time for a backup.').count(), 0);
    assert.equal(calls.filter((c) => c.cmd === 'get_backup_status').length, 0);
    assert.equal(await page.getByText('What would you like to do?').count(), 1);
    await screenshot(page, 'demo-home.png');

    const sidebar = page.getByRole('navigation', { name: 'Main' });
    await sidebar.getByRole('link', { name: 'Bills', exact: true }).click();
    await page.getByRole('heading', { name: 'Bills' }).waitFor();
    await screenshot(page, 'demo-bills.png');
    await sidebar.getByRole('link', { name: 'General Journal' }).click();
    await page.getByText('Weekly store sales (POS deposit)').first().waitFor();
    await screenshot(page, 'demo-journal.png');

    // A failed reset leaves its message; Cancel at the question then changes nothing.
    const accounts = (await host.invoke('list_accounts')).ok;
    const id = (n) => accounts.find((a) => a.number === n).id;
    const mine = await host.invoke('post_journal_entry', {
      entry: {
        date: '2027-03-09',
        memo: 'My own entry',
        lines: [
          { accountId: id('1000'), description: '', debitCents: 500, creditCents: 0 },
          { accountId: id('4000'), description: '', debitCents: 0, creditCents: 500 }
        ]
      }
    });
    assert.ok(mine.ok, JSON.stringify(mine));

    let pressed = 'Yes';
    let failReset = true;
    const shellCalls = await scriptCommands(page, {
      'plugin:dialog|message': () => ({ ok: pressed }),
      reset_demo: () => (failReset ? { err: 'The disk is full.' } : undefined)
    });
    await page.goto(host.url);
    await page.getByRole('button', { name: 'Reset demo' }).click();
    await expectRedText(page, 'The disk is full.');
    failReset = false;
    pressed = 'Cancel';
    await page.getByRole('button', { name: 'Reset demo' }).click();
    await page.waitForTimeout(300);
    assert.equal(shellCalls.filter((c) => c.cmd === 'reset_demo').length, 1);
    await expectRedText(page, 'The disk is full.');
    assert.ok((await entries(host)).some((e) => e.memo === 'My own entry'));

    pressed = 'Yes';
    const releaseReset = await holdCommand(page, 'reset_demo');
    await page.getByRole('link', { name: 'Chart of Accounts' }).first().click();
    await page.getByRole('button', { name: 'Reset demo' }).click();
    await page.getByRole('button', { name: 'Resetting…' }).waitFor();
    await screenshot(page, 'demo-resetting.png');
    assert.equal(await page.getByText('The disk is full.').count(), 0);
    releaseReset();
    await page.getByText('What would you like to do?').waitFor();
    assert.equal(shellCalls.filter((c) => c.cmd === 'reset_demo').length, 2);
    assert.equal(
      (await entries(host)).some((e) => e.memo === 'My own entry'),
      false
    );

    // Leaving the demo: the chooser lists it and offers no demo.
    const own = page.getByRole('button', { name: 'Set up your own company' });
    assert.equal(await own.evaluate((el) => el.classList.contains('link')), true);
    await own.click();
    await page.getByText('Welcome back').waitFor();
    await page.getByRole('button', { name: /Harbourview Outfitters \(Demo\)/u }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Try the demo' }).count(), 0);
    await screenshot(page, 'demo-chooser-after.png');

    await page.getByRole('button', { name: /Harbourview Outfitters \(Demo\)/u }).click();
    await page.getByText('This is the demo company.').waitFor();
    const demoPages = await printLedger(host, page, 'demo-ledger.pdf', 'Weekly store sales (POS deposit)');
    assert.ok(demoPages.length > 1, `${demoPages.length} page(s)`);
    demoPages.forEach((letters, i) => assert.equal(letters, 'DEMO', `page ${i + 1}`));
    await screenshot(page, 'demo-ledger.png');
  }));

test('an ordinary company prints without the DEMO mark', () =>
  withHost(async (host, page) => {
    await fixClocks(host, page);
    await openCompany(host, 'Maple Bakery');
    const accounts = (await host.invoke('list_accounts')).ok;
    const id = (n) => accounts.find((a) => a.number === n).id;
    // Enough entries for more than one printed page.
    for (let day = 1; day <= 60; ++day) {
      const date = new Date(Date.UTC(2026, 10, 1 + day)).toISOString().slice(0, 10);
      const posted = await host.invoke('post_journal_entry', {
        entry: {
          date,
          memo: 'Bakery sales',
          lines: [
            { accountId: id('1000'), description: '', debitCents: 1000 + day, creditCents: 0 },
            { accountId: id('4000'), description: '', debitCents: 0, creditCents: 1000 + day }
          ]
        }
      });
      assert.ok(posted.ok, JSON.stringify(posted));
    }
    await page.goto(host.url);
    await page.getByRole('heading', { name: 'Maple Bakery' }).waitFor();
    assert.equal(await page.locator('.demo-watermark').count(), 0);
    const pages = await printLedger(host, page, 'ordinary-ledger.pdf', 'Bakery sales');
    assert.ok(pages.length > 1, `${pages.length} page(s)`);
    pages.forEach((letters, i) => assert.equal(letters, '', `page ${i + 1}`));
  }));
