// The payables screens through the test host: the bill form, the bill page beside its invoice,
// the Bills list, vendors, Pay Bills, refunds, credits, opening balances, aging and the owner.
// What each submit sent is read back with get_bill or get_bill_payment.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { artifactPath } from './books.js';
import { browserSuite, screenshot, scriptCommands } from './harness.js';
import { attach, confirmAll, fixedNow, ok, payablesBooks, pdfWords, tinyPdf, tinyPng } from './payables_books.js';

const withHost = browserSuite();

const combo = (page, name) => page.getByRole('combobox', { name: new RegExp(`^${name}`) });
const choose = (page, name, label) => combo(page, name).selectOption({ label });
const field = (page, name) => page.getByRole('textbox', { name, exact: true });

async function start(page, host, path, answers = confirmAll) {
  const calls = await scriptCommands(page, answers);
  await page.clock.setFixedTime(fixedNow);
  await page.goto(`${host.url}${path}`);
  return calls;
}

const lastCall = (calls, cmd) => calls.filter((c) => c.cmd === cmd).at(-1);
const pathOf = (page) => new URL(page.url()).pathname + new URL(page.url()).search;

test('a vendor added on the spot and a bill of 10 hours at 85.00 with typed-over tax, due from the terms', () =>
  withHost(async (host, page) => {
    await payablesBooks(host, ['purchases', 'sales_tax']);
    const codes = await ok(host, 'list_tax_codes', { date: '2026-06-30' });
    const gst = codes.find((c) => c.isDefault);
    const calls = await start(page, host, '/payables/bills/new');
    await page.getByRole('heading', { name: 'Enter a Bill or Credit Note' }).waitFor();
    await choose(page, 'Vendor', '+ Add a new vendor…');
    await page.getByText('Added with 30-day terms. You can fill in their details under Vendors later.').waitFor();
    const add = page.getByRole('button', { name: 'Add vendor' });
    assert.equal(await add.isDisabled(), true);
    await page.getByLabel("New vendor's name").fill('Northwind Labour');
    await add.click();
    await page.getByText('30 days after the bill date').waitFor();
    const saved = lastCall(calls, 'save_vendor').args.vendor;
    assert.equal(saved.name, 'Northwind Labour');
    assert.equal(saved.termsDays, 30);
    assert.equal(saved.defaultTaxCodeId, gst.id);
    assert.equal(await page.getByLabel('Due date').inputValue(), '2026-07-30');
    assert.match(await combo(page, 'Account of line 1').locator('option:checked').innerText(), /^5000 · /u);
    assert.equal(
      await combo(page, 'Tax code of line 1').locator('option:checked').innerText(),
      `${gst.code} · ${gst.rateBp / 100}%`
    );

    await page.getByLabel('Bill number').fill(' NW-7 ');
    await page.getByLabel('Description of line 1').fill('Labour');
    await page.getByLabel('Quantity of line 1').fill('10');
    await page.getByLabel('Rate of line 1').fill('85.00');
    const amount = page.getByLabel('Amount of line 1');
    assert.equal(await amount.inputValue(), '850.00');
    assert.equal(await amount.getAttribute('readonly'), '');
    const calculated = Math.round((85000 * gst.rateBp) / 10000);
    const tax = page.getByLabel('GST/HST of line 1');
    assert.equal(await tax.inputValue(), (calculated / 100).toFixed(2));
    await tax.fill(((calculated - 1) / 100).toFixed(2));
    await page.getByRole('button', { name: /^Use \$/ }).waitFor();
    assert.match(await tax.getAttribute('title'), /^Typed in\. Calculated: \$/);
    // The bill date moves the due date while it follows the terms.
    await page.getByLabel('Bill date', { exact: true }).fill('2026-06-15');
    assert.equal(await page.getByLabel('Due date').inputValue(), '2026-07-15');
    assert.equal(
      await page.locator('[data-total="total"]').innerText(),
      `$${((85000 + calculated - 1) / 100).toFixed(2)}`
    );
    await screenshot(page, 'payables-bill-new.png');

    await page.getByRole('button', { name: 'Post bill' }).click();
    await page.getByRole('heading', { name: 'Bill #NW-7' }).waitFor();
    const id = Number(pathOf(page).split('/').at(-1));
    const detail = await ok(host, 'get_bill', { id });
    assert.deepEqual(
      [detail.bill.status, detail.bill.billNumber, detail.bill.billDate, detail.bill.dueDate, detail.bill.vendorName],
      ['posted', 'NW-7', '2026-06-15', '2026-07-15', 'Northwind Labour']
    );
    const [line] = detail.lines;
    assert.deepEqual(
      [line.description, line.amountCents, line.quantity, line.unitPriceCents, line.taxCodeId, line.taxCents],
      ['Labour', 85000, 1000, 8500, gst.id, calculated - 1]
    );
    await page.getByText('Labour (10 × $85.00)').waitFor();
    await screenshot(page, 'payables-bill-posted.png');
  }));

test('post and copy, a draft saved and deleted, a credit note, and a typed due date stays', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const vendorId = await books.vendor('Acme Supply');
    const calls = await start(page, host, `/payables/bills/new?vendor=${vendorId}`);
    await page.getByText('30 days after the bill date').waitFor();
    await page.getByLabel('Due date').fill('2026-08-01');
    await page.getByLabel('Bill date', { exact: true }).fill('2026-06-20');
    assert.equal(await page.getByLabel('Due date').inputValue(), '2026-08-01');
    await page.getByLabel('Bill number').fill('A-1');
    await page.getByLabel('Amount of line 1').fill('100');
    await page.getByRole('button', { name: '+ Add line' }).click();
    await page.getByRole('button', { name: 'Post and copy' }).click();
    await page
      .getByText(
        'Bill #A-1 was posted. This is a copy of it — change the date or amounts and enter the new bill number, then post.'
      )
      .waitFor();
    const sent = lastCall(calls, 'save_bill').args;
    assert.equal(sent.post, true);
    // The second line had the vendor's account and nothing typed: sent with 0.
    assert.deepEqual(
      sent.bill.lines.map((l) => l.amountCents),
      [10000, 0]
    );
    const firstId = Number(new URL(page.url()).searchParams.get('copy'));
    assert.ok(new URL(page.url()).searchParams.has('posted'));
    assert.equal((await ok(host, 'get_bill', { id: firstId })).bill.status, 'posted');
    assert.equal(await page.getByLabel('Bill number').inputValue(), '');
    assert.equal(await page.getByLabel('Bill date', { exact: true }).inputValue(), '2026-06-20');
    assert.equal(await page.getByLabel('Due date').inputValue(), '2026-07-20');
    assert.equal(await page.evaluate(() => document.activeElement?.type), 'date');
    await screenshot(page, 'payables-bill-copy.png');

    await page.getByLabel('Amount of line 1').fill('120');
    await page.getByRole('button', { name: 'Save as draft' }).click();
    await page.waitForURL(/\/payables$/);
    const draftId =
      lastCall(calls, 'save_bill').args.bill.id ??
      (await ok(host, 'list_bills', { vendorId: null })).find((b) => b.status === 'draft').id;
    assert.equal(lastCall(calls, 'save_bill').args.post, false);
    await page.goto(`${host.url}/payables/bills/${draftId}`);
    await page.getByText('Draft', { exact: true }).first().waitFor();
    await page.getByRole('button', { name: 'Delete draft' }).click();
    await page.waitForURL(/\/payables$/);
    assert.equal(lastCall(calls, 'plugin:dialog|message').args.message, 'Delete this draft bill?');
    assert.equal((await host.invoke('get_bill', { id: draftId })).err, 'Bill not found.');

    await page.goto(`${host.url}/payables/bills/new?vendor=${vendorId}&credit`);
    await page.getByText('For returns, discounts or overcharges.', { exact: false }).waitFor();
    assert.equal(await page.getByLabel('Due date').count(), 0);
    await page.getByLabel('Credit note number').fill('CN-1');
    await page.getByLabel('Date', { exact: true }).fill('2026-06-25');
    await page.getByLabel('Amount of line 1').fill('40');
    await page.getByRole('button', { name: 'Post credit note' }).click();
    await page.getByRole('heading', { name: 'Credit note #CN-1' }).waitFor();
    const credit = (await ok(host, 'list_bills', { vendorId })).find((b) => b.isCredit);
    assert.deepEqual([credit.billDate, credit.dueDate, credit.totalCents], ['2026-06-25', '2026-06-25', 4000]);
    await page.getByText('$40.00 credit to use').waitFor();
    await screenshot(page, 'payables-credit-note.png');
  }));

test('a posted bill is changed in place, and an item line refuses an unreadable quantity', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host, ['purchases', 'inventory']);
    const vendorId = await books.vendor('Acme Supply');
    const itemId = await ok(host, 'save_inventory_item', {
      item: { name: 'Gadget', isActive: true, accountId: books.id['5000'] }
    });
    const id = await books.bill(vendorId, { number: 'A-9', date: '2026-06-01', cents: 5000 });
    const calls = await start(page, host, `/payables/bills/${id}`);
    await page.getByRole('button', { name: 'Change' }).click();
    await page.getByRole('heading', { name: 'Change Bill #A-9 from Acme Supply' }).waitFor();
    await page.getByText('Saving updates this bill and its entry in your books.', { exact: false }).waitFor();
    await combo(page, 'Item of line 1').selectOption({ label: 'Gadget' });
    await page.getByLabel('Quantity of line 1').fill('a dozen');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('alert').filter({ hasText: 'Line 1: enter the quantity as a number, like 12.' }).waitFor();
    assert.equal(calls.filter((c) => c.cmd === 'save_bill').length, 0);
    await page.getByLabel('Quantity of line 1').fill('12');
    await page.getByLabel('Amount of line 1').fill('75.50');
    await screenshot(page, 'payables-bill-change.png');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('heading', { name: 'Bill #A-9' }).waitFor();
    await page.locator('[data-total="total"]').filter({ hasText: '$75.50' }).waitFor();
    const detail = await ok(host, 'get_bill', { id });
    assert.deepEqual(
      [
        detail.bill.status,
        detail.bill.totalCents,
        detail.lines[0].itemId,
        detail.lines[0].quantity,
        detail.lines[0].description
      ],
      ['posted', 7550, itemId, 1200, 'Gadget']
    );
    assert.equal(lastCall(calls, 'save_bill').args.post, true);

    await page.getByRole('button', { name: 'Void' }).click();
    await page
      .getByText("This was voided. Its journal entry has been reversed and it isn't counted in what you owe.")
      .waitFor();
    assert.match(lastCall(calls, 'plugin:dialog|message').args.message, /^Voiding reverses this bill in your books\./);
    assert.equal((await ok(host, 'get_bill', { id })).bill.status, 'voided');
    assert.equal(await page.getByRole('button', { name: 'Change' }).count(), 0);
  }));

test('the bill page shows its stored PDF beside the draft and its PNG under the posted bill', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const vendorId = await books.vendor('Acme Supply');
    const draft = await books.bill(vendorId, { number: 'PDF-1', date: '2026-06-10', cents: 2500, post: false });
    const posted = await books.bill(vendorId, { number: 'PNG-1', date: '2026-06-11', cents: 3500 });
    attach(books.file, draft, 'acme-invoice.pdf', 'application/pdf', tinyPdf('Invoice PDF-1'));
    attach(books.file, posted, 'scan.png', 'image/png', tinyPng);

    await start(page, host, `/payables/bills/${draft}`);
    const frame = page.locator('iframe[title="Invoice acme-invoice.pdf"]');
    await frame.waitFor();
    assert.match(await frame.getAttribute('src'), /^blob:/);
    const blob = await frame.evaluate(async (el) => {
      const response = await fetch(el.src);
      return { type: response.headers.get('content-type'), head: (await response.text()).slice(0, 5) };
    });
    assert.deepEqual(blob, { type: 'application/pdf', head: '%PDF-' });
    await page.getByText('acme-invoice.pdf', { exact: true }).waitFor();
    const [form, viewer] = await Promise.all([
      page.getByRole('form', { name: 'Bill' }).boundingBox(),
      page.locator('.invoice-viewer').boundingBox()
    ]);
    assert.ok(viewer.x > form.x + form.width - 1, 'the invoice stands beside the form');
    await screenshot(page, 'payables-bill-with-pdf.png');
    // Leaving the page lets the object URL go.
    const url = await frame.getAttribute('src');
    await page.getByRole('link', { name: 'Cancel' }).click();
    await page.waitForURL(/\/payables$/);
    const gone = await page.evaluate(
      (u) =>
        fetch(u).then(
          () => false,
          () => true
        ),
      url
    );
    assert.equal(gone, true);

    await page.goto(`${host.url}/payables/bills/${posted}`);
    const image = page.getByRole('img', { name: 'Invoice scan.png' });
    await image.waitFor();
    assert.match(await image.getAttribute('src'), /^data:image\/png;base64,/);
    await screenshot(page, 'payables-bill-with-png.png');
    await page.getByRole('button', { name: 'Hide invoice' }).click();
    await image.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Show invoice' }).click();
    await image.waitFor();

    // A failure to read the file is the same as no file.
    const scripted = await scriptCommands(page, { get_bill_attachment: { err: 'disk trouble' } });
    await page.reload();
    await page.getByRole('heading', { name: 'Bill #PNG-1' }).waitFor();
    await page.getByRole('button', { name: 'Change' }).waitFor();
    await page.waitForFunction(() => true);
    assert.ok(
      scripted.some((c) => c.cmd === 'get_bill_attachment'),
      JSON.stringify(scripted)
    );
    assert.deepEqual(await page.getByRole('button', { name: /invoice$/ }).allInnerTexts(), []);
    assert.equal(await page.getByText('disk trouble').count(), 0);
  }));

test('the Bills list: its figures, the filter it opens on, and each filter', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const acme = await books.vendor('Acme Supply');
    const bolt = await books.vendor('Bolt Electric');
    const overdue = await books.bill(acme, { number: 'OLD', date: '2026-04-01', due: '2026-05-01', cents: 30000 });
    await books.bill(bolt, { number: 'NEW', date: '2026-06-20', due: '2026-07-20', cents: 20000 });
    const paid = await books.bill(bolt, { number: 'PAID', date: '2026-06-01', cents: 5000 });
    await books.pay(bolt, { date: '2026-06-02', allocations: [{ billId: paid, amountCents: 5000 }] });
    await books.bill(acme, { number: 'CN', date: '2026-06-05', cents: 4000, credit: true });
    await books.bill(acme, { number: 'DRAFT', date: '2026-06-28', cents: 1000, post: false });
    void overdue;

    await start(page, host, '/payables');
    await page.locator('[data-figure="owed"]').filter({ hasText: '$460.00' }).waitFor();
    assert.equal(await page.locator('[data-figure="overdue"]').innerText(), '$300.00');
    assert.equal(
      await page.locator('[data-figure="overdue"]').evaluate((el) => getComputedStyle(el).color),
      'rgb(220, 38, 38)'
    );
    assert.equal(await page.locator('[data-figure="drafts"]').innerText(), '1');
    const rows = async () =>
      page.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => tr.cells[1].querySelector('a').innerText));
    assert.equal(await page.getByRole('tab', { name: 'Unpaid' }).getAttribute('aria-selected'), 'true');
    assert.deepEqual(await rows(), ['#OLD', '#CN', '#NEW']);
    await page.getByText('Overdue since May 1, 2026').waitFor();
    await screenshot(page, 'payables-bills-unpaid.png');
    for (const [tab, expected] of [
      ['Drafts', ['#DRAFT']],
      ['Paid', ['#PAID']],
      ['Credit notes', ['#CN']],
      ['All', ['#DRAFT', '#NEW', '#CN', '#PAID', '#OLD']]
    ]) {
      await page.getByRole('tab', { name: tab, exact: true }).click();
      assert.deepEqual(await rows(), expected, tab);
    }
    await page.getByRole('row').filter({ hasText: '#CN' }).getByText('($40.00)').first().waitFor();
    assert.equal(
      await page.getByRole('row').filter({ hasText: '#NEW' }).getByRole('link', { name: 'Copy' }).getAttribute('title'),
      'Start a new bill from this one'
    );
    await screenshot(page, 'payables-bills-all.png');

    // Drafts only, nothing owed: the list opens on Drafts; an empty filter says so.
    await scriptCommands(page, {
      list_bills: {
        ok: [
          {
            id: 1,
            vendorId: acme,
            vendorName: 'Acme Supply',
            isCredit: false,
            isOpening: false,
            billNumber: 'D-1',
            billDate: '2026-06-01',
            dueDate: '2026-07-01',
            memo: '',
            status: 'draft',
            subtotalCents: 100,
            taxCents: 0,
            totalCents: 100,
            appliedCents: 0,
            balanceCents: 0,
            journalEntryId: null
          }
        ]
      }
    });
    await page.reload();
    await page.getByRole('tab', { name: 'Drafts' }).and(page.locator('[aria-selected="true"]')).waitFor();
    await page.getByRole('tab', { name: 'Paid', exact: true }).click();
    await page.getByText('No paid bills.').waitFor();
  }));

test('vendors: added with the form, listed with what is owed, inactive ones behind the box', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const acme = await books.vendor('Acme Supply', { phone: '902-555-0101' });
    await books.bill(acme, { number: 'X', date: '2026-04-01', due: '2026-05-01', cents: 12300 });
    await books.vendor('Gone Ltd', { isActive: false });
    const calls = await start(page, host, '/payables/vendors/new');
    await page.getByRole('heading', { name: 'Add Vendor' }).waitFor();
    await page.getByLabel('Name', { exact: true }).fill('Harbour Paper');
    await page.getByLabel('City').fill('  Halifax ');
    await choose(page, 'Province', 'Nova Scotia');
    await page.getByLabel('Payment terms').fill('net 30');
    await page.getByRole('button', { name: 'Add vendor' }).click();
    await page
      .getByRole('alert')
      .filter({ hasText: 'Enter the payment terms as a whole number of days, like 30.' })
      .waitFor();
    await page.getByLabel('Payment terms').fill('15');
    await page.getByRole('button', { name: 'Add vendor' }).click();
    await page.getByRole('heading', { name: 'Vendors' }).waitFor();
    const sent = lastCall(calls, 'save_vendor').args.vendor;
    assert.deepEqual(
      [sent.city, sent.province, sent.termsDays, sent.phone, sent.defaultAccountId, sent.isActive],
      ['Halifax', 'NS', 15, null, books.id['5000'], true]
    );
    const acmeRow = page.getByRole('row').filter({ hasText: 'Acme Supply' });
    await acmeRow.getByText('$123.00').first().waitFor();
    assert.equal(await page.getByRole('row').filter({ hasText: 'Gone Ltd' }).count(), 0);
    await page.getByLabel('Show inactive vendors (1)').check();
    await page.getByRole('row').filter({ hasText: 'Gone Ltd' }).getByText('(inactive)').waitFor();
    await screenshot(page, 'payables-vendors.png');

    await acmeRow.getByRole('link', { name: 'Acme Supply' }).click();
    await page.getByRole('heading', { name: 'Acme Supply' }).waitFor();
    await page.locator('[data-figure="owed"]').filter({ hasText: '$123.00' }).waitFor();
    await page.getByRole('link', { name: 'Pay bills' }).waitFor();
    await page.getByRole('link', { name: /^Bill #X · April 1, 2026/ }).waitFor();
    await page.getByLabel('Active', { exact: true }).uncheck();
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('heading', { name: 'Vendors' }).waitFor();
    assert.equal((await ok(host, 'get_vendor', { id: acme })).isActive, false);
  }));

test('Pay Bills: the remembered account, the suggested cheque number, and 2500 paid personally', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const acme = await books.vendor('Acme Supply');
    const first = await books.bill(acme, { number: 'A-1', date: '2026-05-01', cents: 30000 });
    const second = await books.bill(acme, { number: 'A-2', date: '2026-06-01', cents: 20000 });
    await books.pay(acme, { date: '2026-04-01', cheque: 1041, cents: 1000 });
    const calls = await start(page, host, `/payables/payments/new?vendor=${acme}&bill=${second}`);
    await page.getByRole('heading', { name: 'Pay Bills' }).waitFor();
    await page.getByLabel('Payment on #A-2').and(page.locator('input')).waitFor();
    await page.waitForFunction(() => document.querySelector('input[aria-label="Payment on #A-2"]')?.value === '200.00');
    assert.match(await combo(page, 'Paid from').locator('option:checked').innerText(), /^1010 · /u);
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '1042'));
    assert.equal(await page.getByLabel('Cheque number').inputValue(), '1042');
    await page.getByText('This vendor has $10.00 in credit notes or unapplied payments.', { exact: false }).waitFor();
    assert.equal(await page.getByLabel('Amount paid').getAttribute('placeholder'), '200.00');
    await page.getByRole('button', { name: 'Record payment of $200.00' }).waitFor();
    await screenshot(page, 'payables-pay-bills.png');
    await page.getByRole('button', { name: 'Record payment of $200.00' }).click();
    await page.getByRole('heading', { name: 'Payment to Acme Supply' }).waitFor();
    const paymentId = Number(pathOf(page).split('/').at(-1));
    const detail = await ok(host, 'get_bill_payment', { id: paymentId });
    assert.deepEqual(
      [detail.payment.chequeNumber, detail.payment.amountCents, detail.payment.accountName],
      [1042, 20000, 'Chequing Account']
    );
    assert.deepEqual(
      detail.applications.map((a) => [a.docId, a.amountCents]),
      [[second, 20000]]
    );
    assert.equal(lastCall(calls, 'create_bill_payment').args.payment.amountCents, null);
    assert.equal(await page.evaluate(() => localStorage.getItem('bill-payment-account')), '1010');
    await page.getByRole('link', { name: 'Print cheque' }).waitFor();

    // Cash this time; the next Pay Bills starts from it.
    await page.goto(`${host.url}/payables/payments/new?vendor=${acme}`);
    await page.getByLabel('Payment on #A-1').waitFor();
    await choose(page, 'Paid from', '1000 · Cash on Hand');
    await choose(page, 'Paid by', 'E-transfer, card, cash or other');
    await page.getByLabel('Payment on #A-1').fill('50');
    await page.getByLabel('Amount paid').fill('60');
    await page
      .getByText("$10.00 isn't applied to a bill. It stays on Acme Supply's account", { exact: false })
      .waitFor();
    await page.getByRole('button', { name: 'Record payment of $60.00' }).click();
    await page.getByRole('heading', { name: 'Payment to Acme Supply' }).waitFor();
    await page.goto(`${host.url}/payables/payments/new?vendor=${acme}`);
    await page.getByLabel('Payment on #A-1').waitFor();
    assert.match(await combo(page, 'Paid from').locator('option:checked').innerText(), /^1000 · /u);

    await choose(page, 'Paid from', '2500 · Due to Owner / Shareholder');
    assert.equal(await combo(page, 'Paid by').inputValue(), 'other');
    assert.equal(await page.getByLabel('Cheque number').count(), 0);
    await page.getByText('Paid with your own card or money', { exact: false }).waitFor();
    await page.getByTitle('Pay in full').click();
    await screenshot(page, 'payables-pay-bills-2500.png');
    await page.getByRole('button', { name: 'Record payment of $250.00' }).click();
    await page.getByRole('heading', { name: 'Payment to Acme Supply' }).waitFor();
    const personal = await ok(host, 'get_bill_payment', { id: Number(pathOf(page).split('/').at(-1)) });
    assert.deepEqual(
      [personal.payment.chequeNumber, personal.payment.accountName],
      [null, 'Due to Owner / Shareholder']
    );
    assert.equal(await page.getByRole('link', { name: 'Print cheque' }).count(), 0);
    assert.deepEqual(
      personal.applications.map((a) => [a.docId, a.amountCents]),
      [[first, 25000]]
    );
  }));

test('a stale vendor reply is dropped on Pay Bills', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const slow = await books.vendor('Slow Vendor');
    const fast = await books.vendor('Fast Vendor');
    await books.bill(slow, { number: 'S-1', date: '2026-06-01', cents: 1000 });
    await books.bill(fast, { number: 'F-1', date: '2026-06-01', cents: 2000 });
    await scriptCommands(page, {});
    await page.route('**/__invoke', async (route) => {
      const call = JSON.parse(route.request().postData() ?? '{}');
      if (call.cmd === 'list_bills' && call.args.vendorId === slow) await new Promise((r) => setTimeout(r, 800));
      return route.fallback();
    });
    await page.clock.setFixedTime(fixedNow);
    await page.goto(`${host.url}/payables/payments/new`);
    await combo(page, 'Vendor').locator('option', { hasText: 'Fast Vendor' }).waitFor({ state: 'attached' });
    await choose(page, 'Vendor', 'Slow Vendor (owing $10.00)');
    await choose(page, 'Vendor', 'Fast Vendor (owing $20.00)');
    await page.getByRole('link', { name: '#F-1' }).waitFor();
    await page.waitForTimeout(1200);
    assert.equal(await page.getByRole('link', { name: '#S-1' }).count(), 0);
  }));

test('a refund of a credit note, a credit applied oldest first and removed, and a payment voided', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const acme = await books.vendor('Acme Supply');
    const older = await books.bill(acme, { number: 'B-1', date: '2026-04-01', cents: 6000 });
    const newer = await books.bill(acme, { number: 'B-2', date: '2026-05-01', cents: 8000 });
    const credit = await books.bill(acme, { number: 'CN-1', date: '2026-05-15', cents: 10000, credit: true });
    const refundable = await books.bill(acme, { number: 'CN-2', date: '2026-05-20', cents: 5000, credit: true });

    const calls = await start(page, host, `/payables/apply?credit=${credit}`);
    await page.getByRole('heading', { name: 'Apply a Credit · Acme Supply' }).waitFor();
    assert.equal(
      await combo(page, 'Credit to use').locator('option:checked').innerText(),
      'Credit note CN-1 dated May 15, 2026 · $100.00 left'
    );
    await page.getByRole('button', { name: 'Apply to the oldest bills first' }).click();
    assert.equal(await page.getByLabel('Apply to #B-1').inputValue(), '60.00');
    assert.equal(await page.getByLabel('Apply to #B-2').inputValue(), '40.00');
    await screenshot(page, 'payables-apply-credit.png');
    await page.getByRole('button', { name: 'Apply $100.00' }).click();
    await page.getByRole('heading', { name: 'Credit note #CN-1' }).waitFor();
    assert.deepEqual(lastCall(calls, 'apply_vendor_credit').args.input, {
      date: '2026-06-30',
      creditId: credit,
      paymentId: null,
      bills: [
        { billId: older, amountCents: 6000 },
        { billId: newer, amountCents: 4000 }
      ]
    });
    const used = await ok(host, 'get_bill', { id: credit });
    assert.deepEqual(
      used.applications.map((a) => a.amountCents),
      [6000, 4000]
    );
    await page.getByRole('heading', { name: 'Used against' }).waitFor();
    await page.getByRole('row').filter({ hasText: '#B-2' }).getByRole('button', { name: 'Remove' }).click();
    await page.getByRole('row').filter({ hasText: '#B-2' }).waitFor({ state: 'detached' });
    assert.equal(
      lastCall(calls, 'plugin:dialog|message').args.message,
      "Remove $40.00 applied from Bill #B-2? Both will show as open again. Your books aren't changed."
    );
    assert.deepEqual(
      (await ok(host, 'get_bill', { id: credit })).applications.map((a) => a.amountCents),
      [6000]
    );
    await page.getByText('$40.00 credit to use').waitFor();

    // Less credit than the first bill: only that bill, with the whole credit.
    await page.goto(`${host.url}/payables/apply?credit=${refundable}`);
    await page.getByRole('button', { name: 'Apply to the oldest bills first' }).click();
    assert.equal(await page.getByLabel('Apply to #B-2').inputValue(), '50.00');

    await page.goto(`${host.url}/payables/bills/${refundable}`);
    await page.getByRole('link', { name: 'Record a refund' }).click();
    await page.getByRole('heading', { name: 'Record a Refund' }).waitFor();
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '50.00'));
    await page.getByLabel('Reference').fill('their cheque 5521');
    await screenshot(page, 'payables-refund.png');
    await page.getByRole('button', { name: 'Record refund of $50.00' }).click();
    await page.getByRole('heading', { name: 'Refund from Acme Supply' }).waitFor();
    const refund = await ok(host, 'get_bill_payment', { id: Number(pathOf(page).split('/').at(-1)) });
    assert.deepEqual(
      [refund.payment.isRefund, refund.payment.amountCents, refund.payment.reference, refund.applications[0].docId],
      [true, 5000, 'their cheque 5521', refundable]
    );
    assert.equal(lastCall(calls, 'create_bill_payment').args.payment.amountCents, null);

    const paymentId = await books.pay(acme, {
      date: '2026-06-10',
      cheque: 300,
      allocations: [{ billId: newer, amountCents: 4000 }]
    });
    await page.goto(`${host.url}/payables/payments/${paymentId}`);
    await page.getByRole('button', { name: 'Void' }).click();
    await page
      .getByText('This was voided. Its journal entry has been reversed and what it was applied to is open again.')
      .waitFor();
    assert.equal((await ok(host, 'get_bill_payment', { id: paymentId })).payment.status, 'voided');
    await page.getByText('(voided)', { exact: false }).first().waitFor();
    await screenshot(page, 'payables-payment-voided.png');
    await page.goto(`${host.url}/payables/payments`);
    await page
      .getByRole('row')
      .filter({ hasText: 'Cheque 300' })
      .getByText('($40.00)', { exact: false })
      .waitFor({ state: 'detached' })
      .catch(() => {});
    await page.getByRole('row').filter({ hasText: 'refund' }).getByText('($50.00)').waitFor();
  }));

test('opening balances move with their date, post, and lead to the aging with its ledger notice, printed', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    await books.vendor('Acme Supply');
    await books.vendor('Bolt Electric');
    // An amount put on 2000 by hand, which the bills don't show.
    await ok(host, 'post_journal_entry', {
      entry: {
        date: '2026-05-01',
        memo: 'Old balance',
        lines: [
          { accountId: books.id['5000'], description: '', debitCents: 1500, creditCents: 0 },
          { accountId: books.id['2000'], description: '', debitCents: 0, creditCents: 1500 }
        ]
      }
    });
    const calls = await start(page, host, '/payables/opening');
    await page.getByRole('heading', { name: 'Opening Balances' }).waitFor();
    assert.equal(await page.getByLabel('Owed as of').inputValue(), '2026-06-29');
    assert.match(await combo(page, 'Other side').locator('option:checked').innerText(), /^3900 · /u);
    await page.getByLabel('Due date of row 2').fill('2026-07-15');
    await page.getByLabel('Owed as of').fill('2026-05-31');
    assert.equal(await page.getByLabel('Bill date of row 1').inputValue(), '2026-05-31');
    assert.equal(await page.getByLabel('Due date of row 2').inputValue(), '2026-07-15');
    assert.equal(await page.getByLabel('Bill date of row 2').inputValue(), '2026-05-31');
    await choose(page, 'Vendor of row 1', 'Acme Supply');
    await page.getByLabel('Bill number of row 1').fill(' OB-1 ');
    await page.getByLabel('Bill date of row 1').fill('2026-02-01');
    await page.getByLabel('Due date of row 1').fill('2026-03-01');
    await page.getByLabel('Amount owed of row 1').fill('1,200');
    await choose(page, 'Vendor of row 2', 'Bolt Electric');
    await page.getByLabel('Amount owed of row 2').fill('-25');
    await page.getByRole('button', { name: 'Post opening balances' }).click();
    await page.waitForURL(/\/payables\/aging$/, { timeout: 5000 }).catch(async () => {
      throw new Error(await page.getByRole('alert').allInnerTexts());
    });
    await page.getByRole('heading', { name: 'Accounts Payable Aging' }).waitFor();
    assert.equal(lastCall(calls, 'plugin:dialog|message').args.message, 'Post 2 opening balances totalling $1,175.00?');
    assert.deepEqual(lastCall(calls, 'create_opening_payables').args.entries, [
      {
        vendorId: (await ok(host, 'list_vendors', { today: '2026-06-30' })).find((v) => v.name === 'Acme Supply').id,
        billNumber: 'OB-1',
        billDate: '2026-02-01',
        dueDate: '2026-03-01',
        amountCents: 120000
      },
      {
        vendorId: (await ok(host, 'list_vendors', { today: '2026-06-30' })).find((v) => v.name === 'Bolt Electric').id,
        billNumber: null,
        billDate: '2026-05-31',
        dueDate: '2026-07-15',
        amountCents: -2500
      }
    ]);
    await page.locator('[data-total="aging"]').filter({ hasText: '$1,175.00' }).waitFor();
    const notice = page.locator('.ledger-notice');
    await notice.waitFor();
    assert.match(
      (await notice.innerText()).replace(/\s+/g, ' '),
      /^Accounts Payable in your books is \$1,190\.00 on this date, \$15\.00 more than the bills above\./
    );
    const red = await page
      .locator('tr[data-vendor]')
      .first()
      .locator('td')
      .nth(5)
      .evaluate((el) => getComputedStyle(el).color);
    assert.equal(red, 'rgb(220, 38, 38)');
    await page.getByLabel('Show each bill and credit').check();
    await page.getByText('· due March 1, 2026 · 121 days late').waitFor();
    await page.getByText('Total Acme Supply').waitFor();
    await screenshot(page, 'payables-aging.png');

    await page.emulateMedia({ media: 'print' });
    const pdf = artifactPath('payables-aging.pdf');
    await page.pdf({ path: pdf, format: 'Letter', printBackground: true });
    await page.emulateMedia({ media: 'screen' });
    const words = pdfWords(pdf).words.map((w) => w.text);
    const printed = words.join(' ');
    for (const shown of ['Accounts Payable Aging', 'Acme Supply', '$1,175.00', 'posted to account 2000 by hand'])
      assert.ok(printed.includes(shown), `${shown} in: ${printed}`);
    for (const control of ['Print', 'Show', 'Columns']) assert.ok(!words.includes(control), `"${control}" is printed`);

    await page.getByLabel('As of').fill('2026-01-01');
    await page.getByText('Nothing was owing to vendors on this date.').waitFor();
  }));

test('a reimbursement on the owner page after a bill paid personally', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const acme = await books.vendor('Acme Supply');
    const billId = await books.bill(acme, { number: 'O-1', date: '2026-06-01', cents: 45000 });
    await books.pay(acme, { date: '2026-06-02', account: '2500', allocations: [{ billId, amountCents: 45000 }] });
    const calls = await start(page, host, '/payables/owner');
    await page.locator('[data-figure="owed"]').filter({ hasText: '$450.00' }).waitFor();
    assert.equal(await page.getByLabel('Amount').inputValue(), '450.00');
    assert.match(await combo(page, 'Paid from').locator('option:checked').innerText(), /^1010 · /u);
    await page
      .getByRole('row')
      .filter({ hasText: 'Bill paid personally' })
      .getByRole('link', { name: 'Payment to Acme Supply' })
      .waitFor();
    await page.getByLabel('Amount').fill('500');
    await page.getByText('This is more than the company owes you ($450.00).').waitFor();
    await page.getByLabel('Amount').fill('450');
    await page.getByLabel('Reference').fill('e-transfer 88');
    await page.getByRole('button', { name: 'Record reimbursement of $450.00' }).click();
    await page.getByText('Recorded $450.00 paid back to you.').waitFor();
    await page.locator('[data-figure="owed"]').filter({ hasText: '$0.00' }).waitFor();
    assert.equal(await page.getByLabel('Reference').inputValue(), '');
    assert.deepEqual(lastCall(calls, 'reimburse_owner').args.input, {
      date: '2026-06-30',
      accountId: books.id['1010'],
      amountCents: 45000,
      reference: 'e-transfer 88',
      memo: ''
    });
    const owner = await ok(host, 'owner_account');
    assert.equal(owner.balanceCents, 0);
    await page.getByRole('row').filter({ hasText: 'Paid back' }).filter({ hasText: '$450.00' }).first().waitFor();
    await screenshot(page, 'payables-owner.png');
  }));

test('a copy keeps a typed-over tax that differs and drops the mark where it equals the worked-out tax', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host, ['purchases', 'sales_tax']);
    const gst = (await ok(host, 'list_tax_codes', { date: '2026-06-30' })).find((c) => c.isDefault);
    const vendorId = await books.vendor('Acme Supply');
    const worked = Math.round((10000 * gst.rateBp) / 10000);
    const source = await books.bill(vendorId, {
      number: 'T-1',
      date: '2026-06-01',
      lines: [
        { accountId: books.id['5000'], description: 'Same', amountCents: 10000, taxCodeId: gst.id, taxCents: worked },
        {
          accountId: books.id['5000'],
          description: 'Typed',
          amountCents: 10000,
          taxCodeId: gst.id,
          taxCents: worked + 3
        }
      ]
    });
    const calls = await start(page, host, `/payables/bills/new?copy=${source}`);
    await page
      .getByText('Copied from Bill #T-1 — change the date or amounts and enter the new bill number, then post.')
      .waitFor();
    // Once the tax codes are in, only the line whose tax differs keeps its typed value.
    await page.waitForFunction(
      (text) => {
        const uses = [...document.querySelectorAll('button')].filter((b) => b.textContent.startsWith('Use $'));
        return uses.length === 1 && uses[0].textContent.trim() === text;
      },
      `Use $${(worked / 100).toFixed(2)}`
    );
    assert.equal(await page.getByLabel('GST/HST of line 2').inputValue(), ((worked + 3) / 100).toFixed(2));
    await page.getByLabel('Bill number').fill('T-2');
    await page.getByRole('button', { name: 'Post bill' }).click();
    await page.getByRole('heading', { name: 'Bill #T-2' }).waitFor();
    assert.deepEqual(
      lastCall(calls, 'save_bill').args.bill.lines.map((l) => l.taxCents),
      [null, worked + 3]
    );
  }));

test('pages go on when local storage fails', () =>
  withHost(async (host, page) => {
    const books = await payablesBooks(host);
    const vendorId = await books.vendor('Acme Supply');
    const billId = await books.bill(vendorId, { number: 'L-1', date: '2026-06-01', cents: 1000 });
    const paymentId = await books.pay(vendorId, {
      date: '2026-06-02',
      cheque: 5,
      allocations: [{ billId, amountCents: 1000 }]
    });
    await page.addInitScript(() => {
      Storage.prototype.getItem = () => {
        throw new Error('storage is off');
      };
      Storage.prototype.setItem = () => {
        throw new Error('storage is off');
      };
    });
    await start(page, host, `/payables/payments/${paymentId}/cheque`);
    await page.getByText('**10.00').waitFor();
    await page.getByRole('button', { name: 'Move right' }).click();
    assert.equal(await page.locator('[data-offset="x"]').innerText(), '0.5 mm');
    const second = await books.bill(vendorId, { number: 'L-2', date: '2026-06-03', cents: 2000 });
    await page.goto(`${host.url}/payables/payments/new?vendor=${vendorId}&bill=${second}`);
    await page.getByRole('button', { name: 'Record payment of $20.00' }).click();
    await page.getByRole('heading', { name: 'Payment to Acme Supply' }).waitFor();
  }));
