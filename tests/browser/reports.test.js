// The four statement screens against the test host: figures, links, presets, refusals,
// exports through the scripted save dialog, screenshots and a printed balance sheet.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { expectRedText, launchBrowser, screenshot, scriptCommands, startHost } from './harness.js';
import { artifactPath, expectFile, makeBooks, openPage, scriptSave, shellCalls } from './books.js';

let browser;
let host;
let ids;
before(async () => {
  browser = await launchBrowser();
  host = await startHost();
  ({ id: ids } = await makeBooks(host));
});
after(async () => {
  await host?.stop();
  await browser?.close();
});

async function withPage(route, fn) {
  const page = await openPage(browser, host, route);
  try {
    await fn(page);
  } finally {
    await page.context().close();
  }
}

const cellsOf = (page, label) =>
  page
    .locator('.rpt-table tr')
    .filter({ has: page.getByText(label, { exact: true }) })
    .first()
    .locator('td');

async function rowTexts(page, label) {
  return (await cellsOf(page, label).allInnerTexts()).map((t) => t.trim());
}

async function exportTo(page, chosen, savedPath = chosen) {
  await scriptSave(host, chosen);
  await page.getByRole('button', { name: 'Export to Excel' }).click();
  await page.getByText(`Saved to ${savedPath}`, { exact: true }).waitFor();
}

test('the balance sheet shows the books at a date, links into the ledger, exports and prints', () =>
  withPage('/reports/balance-sheet', async (page) => {
    await page.getByRole('heading', { name: 'Balance Sheet' }).waitFor();
    await page.getByText('As of June 30, 2026', { exact: true }).waitFor();
    const sheet = (await host.invoke('balance_sheet', { asOf: '2026-06-30' })).ok;
    assert.equal(sheet.assets.totalCents, 1620266);
    assert.deepEqual(await rowTexts(page, 'Total Assets'), ['Total Assets', '$16,202.66']);
    assert.deepEqual(await rowTexts(page, '2110 · HST/GST Paid (Input Tax Credits)'), [
      '2110 · HST/GST Paid (Input Tax Credits)',
      '($221.00)'
    ]);
    assert.deepEqual(await rowTexts(page, 'Total Liabilities'), ['Total Liabilities', '$915.00']);
    assert.deepEqual(await rowTexts(page, 'Earnings from prior years'), ['Earnings from prior years', '$2,000.00']);
    assert.deepEqual(await rowTexts(page, 'Net Income, January 1, 2026 to date'), [
      'Net Income, January 1, 2026 to date',
      '$3,287.66'
    ]);
    assert.deepEqual(await rowTexts(page, 'Total Liabilities & Equity'), ['Total Liabilities & Equity', '$16,202.66']);
    assert.equal(await page.getByText("Assets don't equal", { exact: false }).count(), 0);
    assert.equal(await page.locator('.rpt-preset.current').innerText(), 'Today');
    await screenshot(page, 'report-balance-sheet.png');

    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.getByRole('button', { name: 'Export to Excel' }).isVisible(), false);
    assert.equal(await page.getByRole('navigation', { name: 'Main' }).isVisible(), false);
    await screenshot(page, 'report-balance-sheet-print.png');
    await page.pdf({ path: artifactPath('report-balance-sheet.pdf'), format: 'Letter', printBackground: true });
    assert.equal(readFileSync(artifactPath('report-balance-sheet.pdf')).subarray(0, 5).toString(), '%PDF-');
    await page.emulateMedia({ media: 'screen' });

    const chosen = path.join(host.home, 'Balance sheet 2026-06-30');
    await exportTo(page, chosen, `${chosen}.csv`);
    const [dialog] = await shellCalls(host, 'plugin:dialog|save');
    assert.deepEqual(dialog.args.options, {
      title: 'Export to Excel (CSV)',
      defaultPath: 'Balance sheet 2026-06-30.csv',
      filters: [{ name: 'CSV (opens in Excel)', extensions: ['csv'] }]
    });
    expectFile(`${chosen}.csv`, [
      '"Maple & Birch, Ltd.",Balance sheet at 2026-06-30',
      '',
      'Account,Name,Amount',
      'Assets',
      '1010,Chequing Account,16202.66',
      ',Total assets,16202.66',
      'Liabilities',
      '2100,HST/GST Collected,910.00',
      '2110,HST/GST Paid (Input Tax Credits),-221.00',
      '2400,Credit Card Payable,226.00',
      ',Total liabilities,915.00',
      'Equity',
      "3000,Owner's Capital / Share Capital,10000.00",
      ',Earnings from prior years,2000.00',
      ',"Net income, 2026-01-01 to date",3287.66',
      ',Total equity,15287.66',
      ',Total liabilities and equity,16202.66'
    ]);

    await page.getByRole('link', { name: '1010 · Chequing Account' }).click();
    await page.waitForURL(`**/reports/ledger?account=${ids['1010']}&from=2026-01-01&to=2026-06-30`);
    await page.getByRole('heading', { name: '1010 · Chequing Account' }).waitFor();
  }));

test('the balance sheet reloads on a new date, refuses an empty one and keeps quiet on a cancelled export', () =>
  withPage('/reports/balance-sheet', async (page) => {
    await page.getByText('As of June 30, 2026', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'End of last fiscal year' }).click();
    await page.getByText('As of December 31, 2025', { exact: true }).waitFor();
    assert.equal(await page.getByLabel('As of').inputValue(), '2025-12-31');
    assert.equal(await page.getByText('Earnings from prior years', { exact: true }).count(), 0);
    assert.deepEqual(await rowTexts(page, 'Net Income, January 1, 2025 to date'), [
      'Net Income, January 1, 2025 to date',
      '$2,000.00'
    ]);
    await page.getByRole('button', { name: 'End of last month' }).click();
    await page.getByText('As of May 31, 2026', { exact: true }).waitFor();

    const before = (await shellCalls(host, 'plugin:dialog|save')).length;
    await page.getByRole('button', { name: 'Export to Excel' }).click();
    await page.waitForFunction(
      async (n) => (await (await fetch('/__calls')).json()).filter((c) => c.cmd === 'plugin:dialog|save').length > n,
      before
    );
    await page.waitForTimeout(200);
    assert.equal(await page.getByText('Saved to', { exact: false }).count(), 0);
    assert.equal(await page.locator('.rpt-error').count(), 0);

    const missing = path.join(host.home, 'no such folder', 'sheet.csv');
    const refusal = (await host.invoke('save_csv', { path: missing, contents: '' })).err;
    assert.equal(typeof refusal, 'string');
    await scriptSave(host, missing);
    await page.getByRole('button', { name: 'Export to Excel' }).click();
    await expectRedText(page, refusal);

    await page.getByLabel('As of').fill('');
    await expectRedText(page, 'Enter a valid date (YYYY-MM-DD).');
    assert.equal(await page.locator('.rpt-sheet').count(), 0);
  }));

test('the profit and loss follows its presets, shows a loss and exports its rows', () =>
  withPage('/reports/profit-and-loss', async (page) => {
    await page.getByText('January 1, 2026 to June 30, 2026', { exact: true }).waitFor();
    assert.equal(await page.locator('.rpt-preset.current').innerText(), 'Fiscal year to date');
    assert.deepEqual(await rowTexts(page, 'Total Revenue'), ['Total Revenue', '$5,000.00']);
    assert.deepEqual(await rowTexts(page, 'Total Cost of Sales'), ['Total Cost of Sales', '$0.00']);
    assert.deepEqual(await rowTexts(page, 'Total Expenses'), ['Total Expenses', '$1,712.34']);
    assert.deepEqual(await rowTexts(page, 'Net Income'), ['Net Income', '$3,287.66']);
    await screenshot(page, 'report-profit-and-loss.png');

    const chosen = path.join(host.home, 'pl.CSV');
    await exportTo(page, chosen);
    expectFile(chosen, [
      '"Maple & Birch, Ltd.",Profit and loss 2026-01-01 to 2026-06-30',
      '',
      'Account,Name,Amount',
      'Revenue',
      '4000,Sales,5000.00',
      ',Total revenue,5000.00',
      'Cost of sales',
      ',Total cost of sales,0.00',
      ',Gross profit,5000.00',
      'Expenses',
      '6100,Rent,1500.00',
      '6150,Bank Charges,12.34',
      '6170,Office Supplies,200.00',
      ',Total expenses,1712.34',
      ',Net income,3287.66'
    ]);

    await page.getByRole('button', { name: 'Last month' }).click();
    await page.getByText('May 1, 2026 to May 31, 2026', { exact: true }).waitFor();
    assert.deepEqual(await rowTexts(page, 'Net Loss'), ['Net Loss', '($12.34)']);
    const loss = path.join(host.home, 'loss.csv');
    await exportTo(page, loss);
    assert.match(readFileSync(loss, 'utf8'), /\r\n,Net loss,-12\.34\r\n$/);

    await page.getByLabel('From').fill('2026-06-01');
    await page.getByLabel('To').fill('2026-05-31');
    await expectRedText(page, 'The start date must be on or before the end date.');
    assert.equal(await page.locator('.rpt-sheet').count(), 0);
  }));

test('the trial balance lists debits and credits with the earlier years on one line', () =>
  withPage('/reports/trial-balance', async (page) => {
    await page.getByRole('heading', { name: 'Trial Balance' }).waitFor();
    const tb = (await host.invoke('trial_balance', { asOf: '2026-06-30' })).ok;
    assert.equal(tb.totalDebitCents, 1813600);
    assert.deepEqual(await rowTexts(page, 'Sales'), ['4000', 'Sales', '8000', '', '$5,000.00']);
    assert.deepEqual(await rowTexts(page, "Earlier years' earnings (retained earnings)"), [
      '',
      "Earlier years' earnings (retained earnings)",
      '3600',
      '',
      '$2,000.00'
    ]);
    assert.deepEqual(await rowTexts(page, 'Total'), ['', 'Total', '', '$18,136.00', '$18,136.00']);
    await page
      .getByText('Income and expense accounts are for the fiscal year starting January 1, 2026.', { exact: false })
      .waitFor();
    assert.equal(await page.getByText("Debits and credits don't agree.", { exact: false }).count(), 0);
    await screenshot(page, 'report-trial-balance.png');

    const chosen = path.join(host.home, 'tb.csv');
    await exportTo(page, chosen);
    expectFile(chosen, [
      '"Maple & Birch, Ltd.",Trial balance at 2026-06-30',
      '',
      'Account,Name,GIFI,Debit,Credit',
      '1010,Chequing Account,1002,16202.66,',
      '2100,HST/GST Collected,2680,,910.00',
      '2110,HST/GST Paid (Input Tax Credits),2680,221.00,',
      '2400,Credit Card Payable,2707,,226.00',
      "3000,Owner's Capital / Share Capital,3500,,10000.00",
      '4000,Sales,8000,,5000.00',
      '6100,Rent,8911,1500.00,',
      '6150,Bank Charges,8715,12.34,',
      '6170,Office Supplies,8811,200.00,',
      ",Earlier years' earnings (retained earnings),3600,,2000.00",
      ',Total,,18136.00,18136.00'
    ]);

    await page.getByRole('link', { name: 'Sales', exact: true }).click();
    await page.waitForURL(`**/reports/ledger?account=${ids['4000']}&from=2026-01-01&to=2026-06-30`);
  }));

test('the general ledger shows balances on the normal side and exports every line', () =>
  withPage(`/reports/ledger?account=${ids['4000']}&from=2026-01-01&to=2026-06-30`, async (page) => {
    await page.getByRole('heading', { name: '4000 · Sales' }).waitFor();
    assert.equal(await page.getByLabel('Account').inputValue(), String(ids['4000']));
    const [sales] = (
      await host.invoke('general_ledger', { from: '2026-01-01', to: '2026-06-30', accountId: ids['4000'] })
    ).ok;
    assert.equal(sales.closingCents, -500000);
    assert.deepEqual(await rowTexts(page, 'Consulting, January "rush" · Design, phase 1'), [
      'January 20, 2026',
      'Consulting, January "rush" · Design, phase 1',
      '',
      '$5,000.00',
      '$5,000.00'
    ]);
    assert.deepEqual(await rowTexts(page, 'Closing balance'), [
      'June 30, 2026',
      'Closing balance',
      '',
      '',
      '$5,000.00'
    ]);

    const chosen = path.join(host.home, 'gl.csv');
    await exportTo(page, chosen);
    expectFile(chosen, [
      '"Maple & Birch, Ltd.",General ledger 2026-01-01 to 2026-06-30',
      '',
      'Account,Name,Date,Description,Debit,Credit,Balance',
      '4000,Sales,2026-01-01,Opening balance,,,0.00',
      '4000,Sales,2026-01-20,"Consulting, January ""rush"" · Design, phase 1",,5000.00,5000.00',
      '4000,Sales,2026-06-30,Closing balance,,,5000.00'
    ]);

    await page.getByLabel('Account').selectOption('');
    await page.getByRole('heading', { name: '1010 · Chequing Account' }).waitFor();
    // 1100 nets to zero but had lines, so it shows too
    assert.equal(await page.locator('.rpt-block').count(), 10);
    await page.getByLabel('From').fill('2026-06-01');
    await page.getByLabel('To').fill('2026-06-15');
    await page.getByText('June 1, 2026 to June 15, 2026', { exact: true }).waitFor();
    // accounts with a balance brought forward still show, without lines
    assert.deepEqual(await rowTexts(page, 'Opening balance'), [
      'June 1, 2026',
      'Opening balance',
      '',
      '',
      '$16,202.66'
    ]);
    await page.getByLabel('From').fill('2025-01-01');
    await page.getByLabel('To').fill('2025-01-31');
    await page.getByText('No entries in this period.', { exact: true }).waitFor();
    await page.getByLabel('From').fill('2026-01-01');
    await page.getByLabel('To').fill('2026-06-30');
    await page.getByRole('heading', { name: '6170 · Office Supplies' }).waitFor();
    await screenshot(page, 'report-general-ledger.png');
    assert.ok(existsSync(artifactPath('report-general-ledger.png')));
  }));

test('books that do not balance are flagged on the balance sheet, the trial balance and the GIFI page', async () => {
  const section = (cents) => ({ lines: [], totalCents: cents });
  const page = await openPage(browser, host, '/');
  try {
    await scriptCommands(page, {
      balance_sheet: {
        ok: {
          asOf: '2026-06-30',
          fiscalYearStart: '2026-01-01',
          assets: section(10000),
          liabilities: section(0),
          equity: section(0),
          priorYearsEarningsCents: 0,
          currentEarningsCents: -9000,
          totalEquityCents: -9000,
          totalLiabilitiesAndEquityCents: -9000
        }
      },
      trial_balance: {
        ok: {
          asOf: '2026-06-30',
          fiscalYearStart: '2026-01-01',
          lines: [],
          priorYearsEarningsCents: 0,
          totalDebitCents: 5,
          totalCreditCents: 0
        }
      },
      gifi_report: {
        ok: {
          from: '2025-01-01',
          to: '2025-12-31',
          balanceSheet: [
            { code: '2599', amountCents: 500, isTotal: true, accounts: [] },
            { code: '3640', amountCents: 400, isTotal: true, accounts: [] }
          ],
          retainedEarnings: [],
          incomeStatement: [
            { code: '9999', amountCents: 0, isTotal: true, accounts: [] },
            {
              code: '9123',
              amountCents: 70,
              isTotal: false,
              accounts: [{ accountId: 1, number: '6999', name: 'Odd', amountCents: 70 }]
            }
          ],
          unmapped: [],
          ledgerNetIncomeCents: 300
        }
      }
    });
    await page.goto(`${host.url}/reports/balance-sheet`);
    await page
      .getByText(
        "Assets don't equal liabilities plus equity (off by $190.00). Restore a recent backup or contact support.",
        { exact: true }
      )
      .waitFor();
    assert.equal(await page.getByText('Net Loss, January 1, 2026 to date', { exact: true }).count(), 1);
    await page.getByRole('link', { name: 'Trial Balance' }).click();
    await page
      .getByText("Debits and credits don't agree. The books may be damaged; restore a backup or contact support.", {
        exact: true
      })
      .waitFor();
    await page.getByRole('link', { name: 'GIFI (for the T2)' }).click();
    await page
      .getByText(
        'Total assets and total liabilities and equity differ by $1.00. Net income (9999) differs from the books by ($3.00). ' +
          'Inventory that changed other than through cost of sales, or an account coded to a total line, can cause this. ' +
          'Check the codes in the Chart of Accounts.',
        { exact: true }
      )
      .waitFor();
    await page.getByText('Code not in the list', { exact: true }).waitFor();
  } finally {
    await page.context().close();
  }
});
