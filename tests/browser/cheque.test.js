// The printed cheque: one letter page from the page's own print rule, every item where CPA-006
// stock expects it, and the print offset nudged, remembered and carried into the PDF.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { artifactPath } from './books.js';
import { browserSuite, screenshot, scriptCommands } from './harness.js';
import { fixedNow, mm, payablesBooks, pdfWords } from './payables_books.js';

const withHost = browserSuite();
const inch = 72;

// A cheque for $1,234.56 paying two bills and leaving $234.56 on account.
async function chequeBooks(host) {
  const books = await payablesBooks(host);
  const vendorId = await books.vendor('Northwind Traders', {
    addressLine1: '12 Harbour Street',
    addressLine2: 'Unit 4',
    city: 'Halifax',
    province: 'NS',
    postalCode: 'B3H 1A1',
    accountNumber: 'HS-2201'
  });
  const first = await books.bill(vendorId, { number: 'NW-100', date: '2026-02-01', cents: 60000 });
  const second = await books.bill(vendorId, { number: 'NW-101', date: '2026-02-15', cents: 40000 });
  const paymentId = await books.pay(vendorId, {
    date: '2026-03-05',
    cents: 123456,
    cheque: 1042,
    memo: 'February invoices',
    allocations: [
      { billId: first, amountCents: 60000 },
      { billId: second, amountCents: 40000 }
    ]
  });
  return { ...books, vendorId, paymentId };
}

async function printCheque(page, name) {
  const file = artifactPath(name);
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  return pdfWords(file);
}

function find(words, text, from = 0) {
  const found = words.filter((w) => w.text === text);
  assert.ok(found.length > from, `"${text}" is not in the PDF: ${words.map((w) => w.text).join(' ')}`);
  return found[from];
}

// Left edges within 0.5 mm and tops within 1 mm of where the stock expects them.
function near(word, left, top, what) {
  assert.ok(Math.abs(word.xMin - left * inch) <= 0.5 * mm, `${what}: left ${word.xMin / inch} in, not ${left} in`);
  assert.ok(Math.abs(word.yMin - top * inch) <= 1 * mm, `${what}: top ${word.yMin / inch} in, not ${top} in`);
}

function checkPositions(words) {
  // Each date digit centred in its 0.14 in cell; the cells 0.06 in apart from 6.25 in.
  const digits = words.filter((w) => /^\d$/.test(w.text) && w.yMin < 0.6 * inch);
  assert.deepEqual(
    digits.map((d) => d.text),
    ['2', '0', '2', '6', '0', '3', '0', '5']
  );
  digits.forEach((d, i) => {
    const cellLeft = 6.25 + i * 0.2;
    near(d, cellLeft + (0.14 - (d.xMax - d.xMin) / inch) / 2, 0.45, `date digit ${i + 1}`);
  });
  const guide = words.filter((w) => /^[YMD]$/.test(w.text));
  assert.equal(guide.map((g) => g.text).join(''), 'YYYYMMDD');
  assert.ok(
    guide.every((g) => g.yMin > digits[0].yMax - 1),
    'the guide letters stand under the digits'
  );
  near(find(words, 'One'), 0.55, 1.0, 'amount in words');
  const stars = words.find((w) => /^\*+$/.test(w.text));
  assert.ok(stars && stars.xMax <= (0.55 + 5.6) * inch + 0.5 * mm, 'the stars are cut at the edge of the box');
  const figures = find(words, '**1,234.56');
  assert.ok(Math.abs(figures.xMax - 8.0 * inch) <= 0.5 * mm, `figures end at ${figures.xMax / inch} in`);
  assert.ok(Math.abs(figures.yMin - 1.0 * inch) <= 1 * mm);
  near(find(words, 'Northwind'), 0.9, 1.5, 'payee');
  for (const [text, top] of [
    ['12', 1.5],
    ['Unit', 1.6],
    ['Halifax', 1.75]
  ])
    assert.ok(find(words, text).yMin > top * inch, `${text} stands under the payee's name`);
  near(find(words, 'February'), 0.9, 2.75, 'memo');
  for (const [n, top] of [
    [0, 11 / 3 + 0.4],
    [1, 22 / 3 + 0.4]
  ]) {
    near(find(words, 'Harbour', n + 1), 0.5, top, `stub ${n + 1} company`);
    const number = find(words, '1042', n);
    assert.ok(
      Math.abs(number.xMax - 8.0 * inch) <= 0.5 * mm,
      `stub ${n + 1}: the cheque number ends at 0.5 in from the right`
    );
    assert.ok(Math.abs(number.yMin - top * inch) <= 1 * mm);
    near(find(words, 'Paid', n), 0.5, top + 0.18, `stub ${n + 1} payee line`);
    assert.equal(find(words, 'HS-2201', n).text, 'HS-2201');
    near(find(words, 'Total', n), 0.5, top + 1.08, `stub ${n + 1} total`);
    assert.ok(Math.abs(find(words, '$1,234.56', n).xMax - 8.0 * inch) <= 0.5 * mm);
    assert.equal(find(words, '234.56', n).text, '234.56');
  }
}

const controlTexts = ['Print', 'Cheque Print', 'Back', 'Left/right', 'Up/down', 'Move', 'letter-size', 'mm', '←', '→'];

test('the cheque prints on one letter page with every item in place, and the nudge moves them all', () =>
  withHost(async (host, page) => {
    const { paymentId } = await chequeBooks(host);
    await page.clock.setFixedTime(fixedNow);
    await page.goto(`${host.url}/payables/payments/${paymentId}/cheque`);
    await page.getByText('**1,234.56').waitFor();
    assert.equal(await page.title(), 'Cheque · Bexlor Accounting');
    assert.equal(await page.locator('[data-offset="x"]').innerText(), '0 mm');
    await page.getByText('Print on plain paper first and hold it against a blank cheque.', { exact: false }).waitFor();
    await screenshot(page, 'cheque-page.png');

    const first = await printCheque(page, 'cheque.pdf');
    assert.deepEqual(first.pages, [{ width: 612, height: 792 }]);
    checkPositions(first.words);
    const texts = first.words.map((w) => w.text);
    for (const control of controlTexts) assert.ok(!texts.includes(control), `"${control}" is printed`);
    assert.ok(!texts.includes('Zero'));

    const right = page.getByRole('button', { name: 'Move right' });
    assert.equal(await right.getAttribute('title'), 'Move right');
    assert.equal(await right.innerText(), '→');
    for (let i = 0; i < 3; i++) await right.click();
    await page.getByRole('button', { name: 'Move up' }).click();
    assert.equal(await page.locator('[data-offset="x"]').innerText(), '1.5 mm');
    assert.equal(await page.locator('[data-offset="y"]').innerText(), '-0.5 mm');
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('cheque-offset'))), { x: 1.5, y: -0.5 });

    const moved = await printCheque(page, 'cheque-moved.pdf');
    assert.equal(moved.words.length, first.words.length);
    moved.words.forEach((w, i) => {
      const before = first.words[i];
      assert.equal(w.text, before.text);
      assert.ok(
        Math.abs(w.xMin - before.xMin - 1.5 * mm) <= 0.1 * mm,
        `${w.text} moved ${(w.xMin - before.xMin) / mm} mm right`
      );
      assert.ok(
        Math.abs(w.yMin - before.yMin + 0.5 * mm) <= 0.1 * mm,
        `${w.text} moved ${(before.yMin - w.yMin) / mm} mm up`
      );
    });

    await page.reload();
    await page.getByText('**1,234.56').waitFor();
    assert.equal(await page.locator('[data-offset="x"]').innerText(), '1.5 mm');
    assert.equal(await page.locator('[data-offset="y"]').innerText(), '-0.5 mm');
    await screenshot(page, 'cheque-page-moved.png');
  }));

test('a vendor without address or account number, many bills and no memo', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const vendorId = await books.vendor('Plain Vendor');
    const allocations = [];
    for (let i = 1; i <= 10; i++) {
      const billId = await books.bill(vendorId, { number: `P-${i}`, date: '2026-01-10', cents: 1000 });
      allocations.push({ billId, amountCents: 1000 });
    }
    const paymentId = await books.pay(vendorId, { date: '2026-03-05', cheque: 7, allocations });
    await page.goto(`${host.url}/payables/payments/${paymentId}/cheque`);
    await page.getByText('**100.00').waitFor();
    const { words } = await printCheque(page, 'cheque-plain.pdf');
    const texts = words.map((w) => w.text);
    assert.equal(texts.filter((t) => /^#P-\d+$/.test(t)).length, 16, 'eight bills on each stub');
    assert.ok(!texts.includes('#P-9') && !texts.includes('#P-10'), 'the ninth and tenth are left off');
    assert.ok(!texts.includes('account'));
    assert.ok(!texts.includes('On'));
    const payee = find(words, 'Plain');
    assert.ok(!words.some((w) => w.yMin > payee.yMax && w.yMin < 3 * inch), 'nothing under the payee name');
  }));

test('a failed read shows its message and no sheet', () =>
  withHost(async (host, page) => {
    await payablesBooks(host);
    await scriptCommands(page, { get_bill_payment: { err: 'Payment not found.' } });
    await page.goto(`${host.url}/payables/payments/99/cheque`);
    await page.getByRole('alert').filter({ hasText: 'Payment not found.' }).waitFor();
    assert.equal(await page.locator('.sheet').count(), 0);
  }));
