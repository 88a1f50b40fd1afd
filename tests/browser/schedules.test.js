// The GIFI and T2125 pages against the test host: ranges, lines with their accounts,
// notes, copy as tab-separated text and the exports.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, screenshot, startHost } from './harness.js';
import { expectFile, makeBooks, openPage, scriptSave } from './books.js';

let browser;
before(async () => (browser = await launchBrowser()));
after(async () => browser?.close());

async function withBooks(options, route, fn) {
  const host = await startHost();
  try {
    const books = await makeBooks(host, options);
    await fn(host, books, async (r = route) => openPage(browser, host, r));
  } finally {
    await host.stop();
  }
}

const rowOf = (page, code) =>
  page
    .locator('.rpt-table tr')
    .filter({ has: page.locator('td.code', { hasText: code }) })
    .first();
async function cells(row) {
  await row.waitFor();
  return (await row.locator('td').allInnerTexts()).map((t) => t.trim().split('\n')[0]);
}

async function exportTo(host, page, chosen) {
  await scriptSave(host, chosen);
  await page.getByRole('button', { name: 'Export to Excel' }).click();
  await page.getByText(`Saved to ${chosen}`, { exact: true }).waitFor();
}

test('the GIFI page opens on the last fiscal year, copies and exports its three schedules', () =>
  withBooks({}, '/reports/gifi', async (host, { id }, open) => {
    const page = await open();
    await page.getByRole('heading', { name: 'GIFI Financial Statements' }).waitFor();
    await page.getByText('January 1, 2025 to December 31, 2025', { exact: true }).waitFor();
    assert.equal(await page.locator('.rpt-preset.current').innerText(), 'Last fiscal year');
    await page.getByText('Schedule 100 – Balance sheet at December 31, 2025', { exact: true }).waitFor();
    assert.deepEqual(await cells(rowOf(page, '1002')), [
      '1002',
      'Deposits in Canadian banks and institutions – Canadian currency',
      '$12,260.00'
    ]);
    await rowOf(page, '1002').locator('summary').click();
    await page.getByText('1010 · Chequing Account', { exact: true }).waitFor();
    assert.deepEqual(await cells(rowOf(page, '3640')), [
      '3640',
      'Total liabilities and shareholder equity',
      '$12,260.00'
    ]);
    assert.equal(await page.locator('.rpt-amber').count(), 0);
    await screenshot(page, 'report-gifi.png');

    await page.getByRole('button', { name: 'Copy' }).click();
    await page.getByRole('button', { name: 'Copied' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const copiedLines = copied.split('\n');
    assert.equal(copiedLines[0], '1002\tDeposits in Canadian banks and institutions – Canadian currency\t12260.00');
    assert.equal(copiedLines.at(-1), '9999\tNet income/loss after taxes and extraordinary items\t2000.00');
    await page.getByRole('button', { name: 'Copy', exact: true }).waitFor({ timeout: 4000 });

    const chosen = path.join(host.home, 'gifi.csv');
    await exportTo(host, page, chosen);
    expectFile(chosen, [
      '"Maple & Birch, Ltd.",GIFI 2025-01-01 to 2025-12-31',
      '',
      'GIFI,Description,Amount',
      'Schedule 100 - Balance sheet',
      '1002,Deposits in Canadian banks and institutions – Canadian currency,12260.00',
      '1599,Total current assets,12260.00',
      '2599,Total assets,12260.00',
      '2680,Taxes payable,260.00',
      '3139,Total current liabilities,260.00',
      '3499,Total liabilities,260.00',
      '3500,Common shares,10000.00',
      '3600,Retained earnings/deficit,2000.00',
      '3620,Total shareholder equity,12000.00',
      '3640,Total liabilities and shareholder equity,12260.00',
      'Schedule 100 - Retained earnings',
      '3660,Retained earnings/deficit – start,0.00',
      '3680,Net income/loss,2000.00',
      '3849,Retained earnings/deficit – end,2000.00',
      'Schedule 125 - Income statement',
      '8000,Trade sales of goods and services,2000.00',
      '8089,Total sales of goods and services,2000.00',
      '8299,Total revenue,2000.00',
      '8518,Cost of sales,0.00',
      '8519,Gross profit/loss,2000.00',
      '9367,Total operating expenses,0.00',
      '9368,Total expenses,0.00',
      '9970,Net income/loss before taxes and extraordinary items,2000.00',
      '9999,Net income/loss after taxes and extraordinary items,2000.00'
    ]);

    const uncoded = await host.invoke('set_account_gifi', { accountId: id['6150'], gifiCode: null });
    assert.ok(!('err' in uncoded), uncoded.err);
    await page.getByRole('button', { name: 'This fiscal year' }).click();
    await page.getByText('January 1, 2026 to December 31, 2026', { exact: true }).waitFor();
    await page
      .getByText("These accounts have no GIFI code, so they're left out of the report", { exact: false })
      .waitFor();
    await page.getByText('6150 · Bank Charges: $12.34', { exact: true }).waitFor();
    assert.equal(await page.getByText('differ by', { exact: false }).count(), 0);
    await page.getByLabel('to', { exact: true }).fill('2025-12-31');
    await page.getByText('The start date must be on or before the end date.', { exact: true }).waitFor();
    assert.equal(await page.locator('.rpt-sheet').count(), 0);
    await page.context().close();
  }));

test('the T2125 page uses calendar years, halves meals, explains the difference and exports its parts', () =>
  withBooks({ structure: 'sole_proprietorship', startMonth: 4 }, '/reports/t2125', async (host, { post }, open) => {
    await post('2026-06-02', 'Client lunch', [
      ['6270', 10101, 0],
      ['1010', 0, 10101]
    ]);
    await post('2026-06-15', 'Amortization', [
      ['6220', 30000, 0],
      ['1510', 0, 30000]
    ]);
    const page = await open();
    await page.getByRole('heading', { name: 'T2125 Statement of Business Activities' }).waitFor();
    await page.getByText('January 1, 2025 to December 31, 2025', { exact: true }).waitFor();
    await page.getByText("Your books' year starts in April.", { exact: false }).waitFor();
    assert.equal(await page.getByText('Part 3D', { exact: false }).count(), 0);
    assert.deepEqual(await cells(rowOf(page, '9933')), [
      '9933',
      'Capital contributions in the current year',
      '$10,000.00'
    ]);

    await page.getByRole('button', { name: 'This year' }).click();
    await page.getByText('January 1, 2026 to December 31, 2026', { exact: true }).waitFor();
    assert.deepEqual(await cells(rowOf(page, '8523')), ['8523', 'Meals and entertainment', '$50.50']);
    await rowOf(page, '8523').locator('summary').click();
    await page
      .getByText('Only half of the $101.01 spent can be claimed, so the line shows half.', { exact: true })
      .waitFor();
    await page.getByText('Why line 9369 differs from the profit in your books ($2,886.65)', { exact: true }).waitFor();
    await page
      .getByText("Only half of meals and entertainment can be claimed: $50.51 isn't.", { exact: true })
      .waitFor();
    await page.getByText('These accounts are left off the T2125 ($300.00).', { exact: false }).waitFor();
    await screenshot(page, 'report-t2125.png');
    // printing opens every account list, and puts back the ones that were folded
    assert.equal(await page.locator('details.rpt-details:not([open])').count(), 4);
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    assert.equal(await page.locator('details.rpt-details:not([open])').count(), 0);
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    assert.equal(await page.locator('details.rpt-details:not([open])').count(), 4);

    await page.getByRole('button', { name: 'Copy' }).click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.includes('\n8523\tMeals and entertainment\t50.50\n'));
    assert.ok(!copied.endsWith('\n'));

    const chosen = path.join(host.home, 't2125.csv');
    await exportTo(host, page, chosen);
    expectFile(chosen, [
      '"Maple & Birch, Ltd.",T2125 2026-01-01 to 2026-12-31',
      '',
      'Line,Description,Amount',
      'Part 3C - Gross business or professional income',
      '8000,"Adjusted gross sales (sales, commissions and fees, less GST/HST, returns and discounts)",5000.00',
      '8230,Other income,0.00',
      '8299,Gross business income,5000.00',
      'Part 4 - Net income (loss) before adjustments',
      '8523,Meals and entertainment,50.50',
      '8710,Interest and bank charges,12.34',
      '8811,Office stationery and supplies,200.00',
      '8910,Rent,1500.00',
      '9368,Total expenses,1762.84',
      '9369,Net income (loss) before adjustments,3237.16',
      'Part 9 - Details of equity',
      '9931,Total business liabilities,915.00',
      '9932,Drawings in the current year,0.00',
      '9933,Capital contributions in the current year,0.00'
    ]);
    await page.context().close();
  }));
