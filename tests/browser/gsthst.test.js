// The GST/HST overview and return pages against the test host: frequency, periods and
// their badges, instalments, filing a return, paying it, a refund, and their refusals.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { expectRedText, launchBrowser, screenshot, startHost } from './harness.js';
import { makeBooks, openPage } from './books.js';

let browser;
let host;
let post;
before(async () => {
  browser = await launchBrowser();
  host = await startHost();
  ({ post } = await makeBooks(host));
});
after(async () => {
  await host?.stop();
  await browser?.close();
});

async function withPage(route, fn, now) {
  const page = await openPage(browser, host, route, now);
  try {
    await fn(page);
  } finally {
    await page.context().close();
  }
}

const rowOf = (page, text) => page.locator('tr').filter({ hasText: text }).first();
async function cells(row) {
  await row.waitFor();
  return (await row.locator('td').allInnerTexts()).map((t) => t.trim());
}

test('an annual filer records and voids an instalment; a quarterly filer sees four periods', () =>
  withPage('/gst-hst', async (page) => {
    await page.getByRole('heading', { name: 'GST/HST Returns' }).waitFor();
    await page.getByText('Fiscal year January 1, 2026 to December 31, 2026', { exact: true }).waitFor();
    assert.equal(await page.getByLabel('The CRA has you file').inputValue(), 'annual');
    assert.deepEqual(await cells(rowOf(page, 'January 1, 2026 – December 31, 2026')), [
      'January 1, 2026 – December 31, 2026',
      'March 31, 2027',
      '$429.00',
      'Period not over'
    ]);
    await page.getByText('None recorded for this year.', { exact: true }).waitFor();
    assert.equal(
      await page.locator('.gst-intro').first().innerText(),
      "Each return's figures come from your books. File the return with the CRA (My Business Account or GST/HST NETFILE) " +
        'using these figures, then mark it filed here and record the payment or refund. Add your GST/HST number under Company.'
    );
    assert.equal(await page.getByRole('link', { name: 'Company', exact: true }).getAttribute('href'), '/settings');

    await page.getByRole('button', { name: 'Record an instalment' }).click();
    assert.equal(await page.getByRole('button', { name: 'Record an instalment' }).count(), 0);
    assert.equal(await page.getByLabel('Date paid').inputValue(), '2026-06-30');
    assert.match(await page.getByLabel('Paid from').locator('option:checked').innerText(), /^1010 · Chequing Account$/);
    await page.getByLabel('Amount').fill('12.345');
    await page.getByRole('button', { name: 'Record instalment' }).click();
    await expectRedText(page, 'Enter the instalment amount like 1234.56.');
    await page.getByLabel('Amount').fill('1,000');
    await page.getByLabel('Reference').fill('  Q1  ');
    await page.getByRole('button', { name: 'Record instalment' }).click();
    const row = rowOf(page, 'Instalment · Q1');
    await row.waitFor();
    assert.deepEqual((await cells(row)).slice(0, 4), [
      'June 30, 2026',
      'Instalment · Q1',
      'Chequing Account',
      '$1,000.00'
    ]);
    await screenshot(page, 'gst-hst-overview-annual.png');

    await row.getByRole('button', { name: 'Void' }).click();
    await row.getByRole('button', { name: 'Void' }).waitFor({ state: 'detached' });
    assert.equal(
      await row.evaluate((el) => getComputedStyle(el.querySelector('td')).textDecorationLine),
      'line-through'
    );
    const calls = await (await fetch(`${host.url}/__calls`)).json();
    assert.equal(
      calls.filter((c) => c.cmd === 'plugin:dialog|message').at(-1).args.message,
      'Void this $1,000.00 payment?'
    );

    await page.getByLabel('The CRA has you file').selectOption('quarterly');
    await page.getByText('April 1, 2026 – June 30, 2026', { exact: true }).waitFor();
    assert.equal(await page.locator('tbody').first().locator('tr').count(), 4);
    assert.deepEqual(await cells(rowOf(page, 'January 1, 2026 – March 31, 2026')), [
      'January 1, 2026 – March 31, 2026',
      'April 30, 2026',
      '$455.00',
      'Overdue'
    ]);
    assert.deepEqual((await cells(rowOf(page, 'April 1, 2026 – June 30, 2026'))).slice(2), [
      '$26.00 refund',
      'Period not over'
    ]);
    assert.equal(await page.getByRole('button', { name: 'Record an instalment' }).count(), 0);

    await page.getByRole('button', { name: 'Previous fiscal year' }).click();
    await page.getByText('Fiscal year January 1, 2025 to December 31, 2025', { exact: true }).waitFor();
    assert.deepEqual((await cells(rowOf(page, 'October 1, 2025 – December 31, 2025'))).slice(2), [
      '$260.00',
      'Overdue'
    ]);
    await page.getByRole('button', { name: 'Next fiscal year' }).click();
    await page.getByText('Fiscal year January 1, 2026 to December 31, 2026', { exact: true }).waitFor();
  }));

test('a quarter is filed and paid from the return page; undo is refused while paid', () =>
  withPage('/gst-hst/return?from=2026-01-01&to=2026-12-31', async (page) => {
    await expectRedText(
      page,
      'That period no longer matches your filing frequency. Go back to GST/HST Returns and choose it again.'
    );
    assert.equal(await page.getByText('GST/HST return', { exact: true }).count(), 0);
    assert.equal(await page.locator('main .help-button').getAttribute('href'), '/help/gst-hst-returns');
    await page.getByRole('link', { name: '← GST/HST Returns' }).click();
    await page.getByRole('link', { name: 'January 1, 2026 – March 31, 2026' }).click();
    await page.getByText('January 1, 2026 to March 31, 2026 · due April 30, 2026', { exact: true }).waitFor();

    const line = async (n) => (await cells(rowOf(page.locator('.rpt-sheet'), n))).slice(1);
    assert.deepEqual(await line('101'), ['Sales and other revenue', '$5,000.00']);
    assert.deepEqual(await line('105'), ['Total GST/HST and adjustments for period', '$650.00']);
    assert.deepEqual(await line('108'), ['Total ITCs and adjustments', '$195.00']);
    assert.deepEqual(await line('109'), ['Net tax', '$455.00']);
    await page.getByLabel('Instalments (line 110)').fill('55');
    assert.deepEqual(await line('110'), ['Instalments and other annual filer payments', '$55.00']);
    assert.deepEqual(await line('113'), ['Balance: payment due (line 115)', '$400.00']);
    await page.getByLabel('Instalments (line 110)').fill('5x');
    await page.getByRole('button', { name: 'Mark as filed' }).click();
    await expectRedText(page, 'Enter the instalments like 1234.56, or leave it blank.');
    await page.getByLabel('Instalments (line 110)').fill('');
    assert.equal(await page.getByLabel('Date filed').getAttribute('min'), '2026-03-31');
    await screenshot(page, 'gst-hst-return-due.png');
    await page.getByRole('button', { name: 'Mark as filed' }).click();

    await page.getByText('Filed June 30, 2026', { exact: true }).waitFor();
    await page.getByRole('heading', { name: 'Record the payment to the CRA' }).waitFor();
    assert.equal(await page.getByLabel('Amount').inputValue(), '455.00');
    await page.getByLabel('Reference').fill('4471');
    await page.getByRole('button', { name: 'Record payment' }).click();
    await page.getByText('Paid in full.', { exact: true }).waitFor();
    const payments = (await host.invoke('gst_hst_payments', { from: '2026-01-01', to: '2026-12-31' })).ok;
    const paid = payments.find((p) => !p.voided && p.returnId !== null);
    assert.equal(paid.amountCents, 45500);
    assert.equal(paid.reference, '4471');
    assert.equal(paid.periodEnd, '2026-03-31');
    await screenshot(page, 'gst-hst-return-filed.png');

    await page.getByRole('button', { name: 'Undo filing' }).click();
    await expectRedText(page, 'A payment or refund is recorded for this return. Void it first.');

    await page.getByRole('link', { name: '← GST/HST Returns' }).click();
    await page.getByText('Payment for the period ending March 31, 2026 · 4471', { exact: true }).waitFor();
    assert.deepEqual((await cells(rowOf(page, 'January 1, 2026 – March 31, 2026'))).slice(2), ['$455.00', 'Filed']);
    await screenshot(page, 'gst-hst-overview.png');

    // a sale entered later in the filed quarter: the filed figures stay, the return warns
    await post('2026-03-15', 'Late sale', [
      ['1010', 113000, 0],
      ['4000', 0, 100000],
      ['2100', 0, 13000]
    ]);
    await page.reload();
    await page.getByText('Payment for the period ending March 31, 2026 · 4471', { exact: true }).waitFor();
    assert.deepEqual((await cells(rowOf(page, 'January 1, 2026 – March 31, 2026'))).slice(2), ['$455.00', 'Filed']);
    await page.getByRole('link', { name: 'January 1, 2026 – March 31, 2026' }).click();
    await page
      .getByText(
        'Entries in this period have changed since it was filed: the books now show $780.00 collected and $195.00 in ITCs. ' +
          'Report the difference on your next return, or undo filing this one and file it again.',
        { exact: true }
      )
      .waitFor();
    assert.deepEqual((await cells(rowOf(page.locator('.rpt-sheet'), '103'))).slice(1), [
      'GST/HST collected or collectible',
      '$650.00'
    ]);
  }));

test('the quarter that ends today offers no filing; the next day it files as a refund', async () => {
  await withPage('/gst-hst/return?from=2026-04-01&to=2026-06-30', async (page) => {
    await page
      .getByText("This period isn't over yet. The figures will change as you enter more for it.", { exact: true })
      .waitFor();
    assert.equal(await page.getByRole('button', { name: 'Mark as filed' }).count(), 0);
  });
  await withPage(
    '/gst-hst/return?from=2026-04-01&to=2026-06-30',
    async (page) => {
      await page.getByRole('button', { name: 'Mark as filed' }).click();
      await page.getByRole('heading', { name: 'Record the refund from the CRA' }).waitFor();
      assert.deepEqual((await cells(rowOf(page.locator('.rpt-sheet'), '113'))).slice(1), [
        'Balance: refund claimed (line 114)',
        '$26.00'
      ]);
      await page.getByLabel('Deposited to').waitFor();
      await page.getByRole('button', { name: 'Record refund' }).click();
      await page.getByText('Paid in full.', { exact: true }).waitFor();
      const payments = (await host.invoke('gst_hst_payments', { from: '2026-07-01', to: '2026-07-31' })).ok;
      assert.equal(payments[0].amountCents, -2600);
    },
    new Date('2026-07-01T12:00:00-04:00')
  );
});
