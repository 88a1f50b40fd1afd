// How long the invoice list takes to show 10,000 documents: run by hand, not by the tests.
//   node tests/browser/measure_invoice_list.js
// Posts the documents through the test host's commands, then opens /sales in Chromium and
// times from the navigation to the first rows on screen, then to every Unpaid row after
// "Show all". The test host compresses its answers (brotli) for a browser, which the window's
// bridge doesn't: the window's own figures come from running the same steps under Xvfb.
import { launchBrowser, newPage, startHost } from './harness.js';
import { customer, ok, salesCompany } from './sales_books.js';

const count = Number(process.env.DOCUMENTS ?? 10000);
const host = await startHost();
const browser = await launchBrowser();
try {
  const books = await salesCompany(host);
  const customers = [];
  for (let i = 0; i < 50; i++) customers.push(await customer(host, `Customer ${i + 1}`));
  const started = Date.now();
  let next = 0;
  const worker = async () => {
    while (next < count) {
      const n = next++;
      const day = String(1 + (n % 28)).padStart(2, '0');
      await ok(host, 'save_invoice', {
        invoice: {
          id: null,
          customerId: customers[n % customers.length],
          invoiceDate: `2025-${String(1 + (n % 12)).padStart(2, '0')}-${day}`,
          dueDate: `2026-${String(1 + (n % 12)).padStart(2, '0')}-${day}`,
          memo: '',
          isCredit: n % 20 === 0,
          lines: [
            {
              accountId: books.id['4000'],
              description: 'Work',
              quantity: 100,
              unitPriceCents: 1000 + n,
              taxCodeId: null
            }
          ]
        },
        post: n % 50 !== 1
      });
    }
  };
  await Promise.all([worker(), worker(), worker(), worker()]);
  console.log(`posted ${count} documents in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  for (let run = 0; run < 3; run++) {
    const t = Date.now();
    await ok(host, 'list_invoices', { customerId: null });
    console.log(`list_invoices over HTTP: ${Date.now() - t} ms`);
  }
  const page = await newPage(browser);
  page.setDefaultTimeout(120000);
  for (let run = 0; run < 3; run++) {
    const t0 = Date.now();
    await page.goto(`${host.url}/sales`);
    await page.locator('table.gl-table tbody tr').nth(100).waitFor();
    const unpaid = Date.now() - t0;
    const rows = await page.locator('table.gl-table tbody tr').count();
    const t1 = Date.now();
    await page.getByRole('button', { name: 'All', exact: true }).click();
    await page
      .locator('table.gl-table tbody tr')
      .nth(count - 1)
      .waitFor();
    const all = Date.now() - t1;
    console.log(`run ${run + 1}: Unpaid (${rows} rows) shown in ${unpaid} ms; All (${count} rows) in ${all} ms`);
  }
} finally {
  await browser.close();
  await host.stop();
}
