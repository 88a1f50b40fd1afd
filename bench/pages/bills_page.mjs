// How long the Bills page takes to show 10,000 bills under "All", in headless Chromium against
// the test host. Run by hand after building out/: node bench/pages/bills_page.mjs
// The bills are written straight into the company file (the page only reads the list), nine
// in ten posted and unpaid, spread over 50 vendors and a year of dates.
import { execFileSync } from 'node:child_process';
import { launchBrowser, newPage, startHost } from '../../tests/browser/harness.js';
import { ok, payablesBooks } from '../../tests/browser/payables_books.js';

const count = Number(process.env.BILLS ?? 10000);
const host = await startHost();
const browser = await launchBrowser();
try {
  const books = await payablesBooks(host);
  for (let v = 0; v < 50; v++) await books.vendor(`Vendor ${String(v).padStart(2, '0')}`);
  execFileSync('sqlite3', [
    books.file,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ${count})
     INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, status, total_cents)
     SELECT (SELECT MIN(id) FROM vendors) + i % 50, 'B-' || i,
            date('2025-01-01', '+' || (i % 365) || ' days'), date('2025-01-31', '+' || (i % 365) || ' days'),
            CASE WHEN i % 10 = 0 THEN 'draft' ELSE 'posted' END, 1000 + i % 5000 FROM n`
  ]);
  const asked = performance.now();
  const listed = await ok(host, 'list_bills', { vendorId: null });
  console.log(`list_bills for ${listed.length} bills: ${(performance.now() - asked).toFixed(0)} ms`);
  const page = await newPage(browser);
  page.setDefaultTimeout(120000);
  // The test host hands a large answer to Chromium slowly (about 2 s for this list, against
  // 0.2 s to a plain client), which the window's bridge doesn't: the list is answered from
  // memory here, so the figures are the page's own.
  const answer = JSON.stringify({ ok: listed });
  await page.route('**/__invoke', (route) => {
    const call = JSON.parse(route.request().postData() ?? '{}');
    if (call.cmd !== 'list_bills') return route.fallback();
    return route.fulfill({ status: 200, contentType: 'application/json', body: answer });
  });
  for (let run = 0; run < 3; run++) {
    await page.goto(`${host.url}/payables`);
    // Measured inside the page, to the frame after the rows are in, so the driver's own
    // queries over thousands of rows don't count.
    const opened = await page.evaluate(async () => {
      while (!document.querySelector('[data-figure="owed"]')) await new Promise((r) => setTimeout(r, 5));
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return performance.now();
    });
    const all = await page.evaluate(async (n) => {
      const start = performance.now();
      [...document.querySelectorAll('[role=tab]')].find((b) => b.textContent.trim() === 'All').click();
      while (document.querySelectorAll('tbody tr[data-bill]').length !== n) await new Promise((r) => setTimeout(r, 0));
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return performance.now() - start;
    }, count);
    console.log(
      `run ${run + 1}: the page with its figures and the unpaid bills ${opened.toFixed(0)} ms after navigation; "All" showing ${count} bills ${all.toFixed(0)} ms`
    );
  }
} finally {
  await browser.close();
  await host.stop();
}
