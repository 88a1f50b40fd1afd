// What a new user meets first: the start page, amounts written with a decimal comma, typed
// dates, and a long company name at the window's two sizes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, expectRedText, openCompany, scriptCommands, screenshot } from './harness.js';

const withHost = browserSuite();

const sizes = [
  { width: 1280, height: 800 },
  { width: 1000, height: 640 }
];

// 160 characters with blanks, and 160 without any.
const longName =
  'Northern Lights Plumbing, Heating and Refrigeration Services of Greater Sudbury '.repeat(2).slice(0, 159) + '.';
const unbrokenName = 'Q'.repeat(160);

const scrollsSideways = (page) =>
  page.evaluate(() => document.documentElement.scrollWidth > document.documentElement.clientWidth);

async function fillLine(page, n, account, debit, credit) {
  await page.getByLabel(`Account of line ${n}`).selectOption({ label: account });
  if (debit) await page.getByLabel(`Debit of line ${n}`).fill(debit);
  if (credit) await page.getByLabel(`Credit of line ${n}`).fill(credit);
}

test('the start page /index.html is Home, marked in the sidebar', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Harbour Books');
    await page.goto(`${host.url}/index.html`);
    await page.getByText('What would you like to do?').waitFor();
    assert.equal(await page.getByText(/Not found/).count(), 0);
    assert.equal(new URL(page.url()).pathname, '/');
    assert.equal(await page.locator('nav.sidebar [aria-current="page"]').textContent(), 'Home');
    await page.reload();
    await page.getByText('What would you like to do?').waitFor();
  }));

test('an amount with a decimal comma is refused and nothing is posted', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Harbour Books');
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/journal/new`);
    await page.getByRole('heading', { name: 'New Journal Entry' }).waitFor();
    await fillLine(page, 1, '6100 · Rent', '3 200,00');
    await fillLine(page, 2, '1010 · Chequing Account', '', '3 200,00');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await expectRedText(page, 'Line 1: enter amounts like 1234.56.');
    assert.equal(calls.filter((c) => c.cmd === 'post_journal_entry').length, 0);
    assert.deepEqual((await host.invoke('list_journal_entries', { from: '2000-01-01', to: '2100-12-31' })).ok, []);
    assert.equal(await page.getByLabel('Debit of line 1').inputValue(), '3 200,00');

    // Grouped thousands still read as before.
    await page.getByLabel('Debit of line 1').fill('3 200.00');
    await page.getByLabel('Credit of line 2').fill('$3,200');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await page.getByRole('heading', { name: 'General Journal' }).waitFor();
    const posted = calls.filter((c) => c.cmd === 'post_journal_entry');
    assert.equal(posted.length, 1);
    assert.deepEqual(
      posted[0].args.entry.lines.map((l) => [l.debitCents, l.creditCents]),
      [
        [320000, 0],
        [0, 320000]
      ]
    );
  }));

test('a typed date reads year first and the entry posts on it', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Harbour Books');
    await page.goto(`${host.url}/journal/new`);
    await page.getByRole('heading', { name: 'New Journal Entry' }).waitFor();
    assert.deepEqual(await page.evaluate(() => [navigator.language, new Date(2026, 9, 15).toLocaleDateString()]), [
      'en-CA',
      '2026-10-15'
    ]);
    const date = page.getByLabel('Date', { exact: true });
    await date.click({ position: { x: 12, y: 12 } });
    // The first part of the field is the year; the month and day follow it.
    await page.keyboard.type('2026');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.type('1015');
    assert.equal(await date.inputValue(), '2026-10-15');
    await fillLine(page, 1, '6100 · Rent', '100');
    await fillLine(page, 2, '1010 · Chequing Account', '', '100');
    await page.getByLabel('Memo').fill('October rent');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await page.getByRole('heading', { name: 'General Journal' }).waitFor();
    const entries = (await host.invoke('list_journal_entries', { from: '2026-01-01', to: '2026-12-31' })).ok;
    assert.deepEqual(
      entries.map((e) => [e.date, e.memo]),
      [['2026-10-15', 'October rent']]
    );
  }));

for (const size of sizes) {
  test(`a 160-character company name stays inside a ${size.width}×${size.height} window`, () =>
    withHost(async (host, page) => {
      for (const name of [longName, unbrokenName, 'Acme'])
        assert.ok((await host.invoke('create_company', { name, fiscalYearStartMonth: 1, modules: [] })).ok);
      await page.setViewportSize(size);
      await page.goto(host.url);
      await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
      assert.equal(await scrollsSideways(page), false, 'the chooser scrolls sideways');
      const cards = page.locator('.company-button');
      assert.equal(await cards.count(), 3);
      for (let i = 0; i < 3; i++) {
        const open = cards.nth(i).locator('.open-label');
        assert.equal(await open.textContent(), 'Open →');
        const box = await open.boundingBox();
        assert.ok(box && box.x >= 0 && box.x + box.width <= size.width, `"Open →" of card ${i + 1} is off-screen`);
      }
      assert.deepEqual(
        await page.locator('.company-name').evaluateAll((els) => els.map((e) => e.title).sort()),
        [longName, unbrokenName, 'Acme'].sort()
      );
      await screenshot(page, `chooser-long-name-${size.width}.png`);

      await cards.filter({ hasText: unbrokenName }).click();
      await page.getByRole('button', { name: "I'll set things up myself" }).click();
      await page.getByText('What would you like to do?').waitFor();
      assert.equal(await scrollsSideways(page), false, 'Home scrolls sideways');
      assert.equal(await page.locator('.sidebar-company-name').getAttribute('title'), unbrokenName);
      assert.equal(await page.locator('main h1').textContent(), unbrokenName);
      await screenshot(page, `home-long-name-${size.width}.png`);

      await page.goto(`${host.url}/reports/profit-and-loss`);
      await page.getByRole('heading', { name: 'Profit & Loss' }).waitFor();
      assert.equal(await scrollsSideways(page), false, 'the report scrolls sideways');
      assert.equal(await page.locator('.rpt-company').getAttribute('title'), unbrokenName);
      await screenshot(page, `report-long-name-${size.width}.png`);
    }));
}
