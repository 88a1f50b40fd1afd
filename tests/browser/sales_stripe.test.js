// The sales screens with Stripe, through a fake Stripe on 127.0.0.1: connecting and
// disconnecting on the invoicing settings, the automatic payment link after posting, the
// printed invoice's QR code, and the invoice list's quiet check recording a paid session.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { expectRedText, screenshot } from './harness.js';
import {
  assertInOrder,
  customer,
  expectChosen,
  field,
  mailParts,
  ok,
  pdfText,
  postInvoice,
  printToPdf,
  qrCodesIn,
  questions,
  salesSuite,
  testKey
} from './sales_books.js';

const withSales = salesSuite();

test('invoicing settings: numbering and footer saved, Stripe connected with both badges, then disconnected', () =>
  withSales(
    async ({ host, page, fake, go }) => {
      await go('/settings/invoicing');
      await field(page, 'Number prefix').fill('  INV- ');
      await field(page, 'Next invoice number').fill('12.5');
      await page.getByText('Next: INV-12.5').waitFor();
      await page.getByRole('button', { name: 'Save' }).click();
      await expectRedText(page, 'Enter the next invoice number as a whole number, like 1001.');
      await field(page, 'Next invoice number').fill(' 7 ');
      await page
        .getByLabel('Printed at the bottom of every invoice')
        .fill('Pay by e-Transfer to pay@harbourweb.ca\nThank you!');
      await page.getByRole('button', { name: 'Save' }).click();
      await page.getByText('Saved.', { exact: true }).waitFor();
      assert.equal(await field(page, 'Number prefix').inputValue(), 'INV-');
      assert.equal(await field(page, 'Next invoice number').inputValue(), '7');
      const saved = await ok(host, 'invoice_settings');
      assert.deepEqual(
        [saved.numberPrefix, saved.nextNumber, saved.footer],
        ['INV-', 7, 'Pay by e-Transfer to pay@harbourweb.ca\nThank you!']
      );
      await screenshot(page, 'sales-settings-saved.png');

      const connect = page.getByRole('button', { name: 'Connect Stripe' });
      assert.ok(await connect.isDisabled());
      await field(page, 'Stripe key').fill('pk_test_abcdefghijklmnopqrstuvwxyz');
      await connect.click();
      await expectRedText(page, "That's a publishable key. Paste the secret key (sk_…) or a restricted key (rk_…).");
      await field(page, 'Stripe key').fill(`  ${testKey}\n`);
      await connect.click();
      await page.getByText('Connected. New invoices will get a payment link when they are posted.').waitFor();
      await page.locator('.sl-badge', { hasText: 'Connected' }).waitFor();
      await page.locator('.sl-badge', { hasText: 'Test mode' }).waitFor();
      await page.getByText(`Key …${testKey.slice(-4)}`).waitFor();
      await expectChosen(field(page, 'Stripe payments go to'), /^1050 · Stripe Clearing/u);
      await expectChosen(field(page, "Stripe's fees go to"), /^6160 · /u);
      assert.ok(page.getByLabel('Add a payment link to every invoice when it’s posted'.replace('’', "'")).isChecked());
      assert.ok(fake.requests.some((r) => r.method === 'GET' && r.path === '/payment_links' && r.query.limit === '1'));
      await screenshot(page, 'sales-settings-stripe-connected.png');

      await page.getByRole('button', { name: 'Disconnect' }).click();
      await page.getByText('Stripe disconnected.').waitFor();
      assert.match((await questions(host)).at(-1), /^Disconnect Stripe\? Existing payment links keep working/u);
      await field(page, 'Stripe key').waitFor();
      assert.equal(await page.locator('.sl-badge', { hasText: 'Connected' }).count(), 0);
      assert.equal((await ok(host, 'invoice_settings')).stripeKeyHint, null);
      await screenshot(page, 'sales-settings-stripe-disconnected.png');
    },
    { stripe: true }
  ));

test('an invoice posted with its automatic link, copied from its page, printed with the QR code of the link', () =>
  withSales(
    async ({ host, page, books, fake, go }) => {
      await ok(host, 'set_stripe_key', { key: testKey });
      const connected = await ok(host, 'invoice_settings');
      await ok(host, 'save_invoice_settings', {
        settings: { ...connected, footer: 'Pay by e-Transfer to pay@harbourweb.ca\nThank you!' }
      });
      const cafe = await customer(host, 'Harbour Café', {
        email: 'ap@harbourcafe.ca',
        contactName: 'Ada Moore',
        addressLine1: '5 Pier Road',
        city: 'Dartmouth',
        province: 'NS',
        postalCode: 'B2Y 4A1'
      });
      await go(`/sales/invoices/new?customer=${cafe}`);
      await page.getByText('30 days after the invoice date').waitFor();
      await field(page, 'Description').fill('June design work');
      await field(page, 'Description of line 1').fill('Logo design\nTwo rounds of changes');
      await field(page, 'Rate of line 1').fill('500');
      await page.getByRole('button', { name: 'Post invoice' }).click();
      await page.getByRole('heading', { name: 'Invoice INV-1001' }).waitFor();
      assert.equal(fake.links.length, 1);
      const link = fake.links[0].url;
      assert.equal(fake.links[0].form['metadata[invoice_number]'], 'INV-1001');
      await page.getByRole('heading', { name: 'Pay online with Stripe' }).waitFor();
      await page.getByRole('link', { name: link }).waitFor();
      await page.getByRole('button', { name: 'Copy link' }).click();
      await page.getByText('Payment link copied.').waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
      const mail = mailParts(await page.getByRole('link', { name: 'Email' }).getAttribute('href'));
      assert.equal(
        mail.body,
        `Hello,\r\n\r\nPlease find attached invoice INV-1001 for $570.00, due July 30, 2026.\r\n\r\n` +
          `You can pay online by card here: ${link}\r\n\r\nThank you!`
      );
      assert.equal(mail.subject, 'Invoice INV-1001 · June design work');
      await screenshot(page, 'sales-document-stripe.png');

      await page.getByRole('link', { name: 'Print or save PDF' }).click();
      await page.getByRole('heading', { name: 'Print Invoice' }).waitFor();
      await page.locator('.sheet-qr svg').waitFor();
      assert.equal(await page.title(), 'INV-1001 · Harbour Web Studio');
      const box = await page.locator('.sheet-qr').boundingBox();
      assert.deepEqual([box.width, box.height], [112, 112]);
      await screenshot(page, 'sales-invoice-print.png');
      const pdf = await printToPdf(page, 'sales-invoice.pdf');
      const text = pdfText(pdf);
      assertInOrder(text, [
        'Harbour Web Studio Inc.',
        '12 Water Street',
        'INVOICE',
        'INV-1001',
        'June 30, 2026',
        'July 30, 2026',
        '123456789RT0001',
        'Bill to',
        'Harbour Café',
        'Ada Moore',
        '5 Pier Road',
        'June design work',
        'Logo design',
        'Two rounds of changes',
        'Subtotal',
        '$500.00',
        'GST/HST',
        '$70.00',
        'Total',
        '$570.00',
        'Amount due',
        '$570.00',
        'Pay online by card',
        link,
        'Pay by e-Transfer to pay@harbourweb.ca',
        'Thank you!'
      ]);
      for (const control of ['Print Invoice', 'Back', 'Print or save PDF', 'Print to File'])
        assert.ok(!text.includes(control), control);
      assert.deepEqual(qrCodesIn(pdf), [link]);

      // A credit note never gets a link; with the automatic link off the page offers one.
      await postInvoice(host, books, cafe, 1000, { isCredit: true });
      await ok(host, 'save_invoice_settings', { settings: { ...connected, stripeAutoLink: false } });
      await go(`/sales/invoices/new?customer=${cafe}`);
      await field(page, 'Rate of line 1').fill('100');
      await page.getByRole('button', { name: 'Post invoice' }).click();
      await page.getByRole('heading', { name: 'Invoice INV-1002' }).waitFor();
      await page.getByText('Add a link and QR code to the invoice so the customer can pay by card.').waitFor();
      assert.equal(fake.links.length, 1);
      fake.fail('POST', '/payment_links');
      await page.getByRole('button', { name: 'Make payment link' }).click();
      await expectRedText(page, "Stripe's service is unavailable. Try again in a few minutes.");
      fake.heal();
      await page.getByRole('button', { name: 'Make payment link' }).click();
      await page.getByText('Payment link made for $114.00.').waitFor();
      assert.equal(fake.links.length, 2);
    },
    { stripe: true }
  ));

test('a failed automatic link leaves the invoice posted and says so on its page', () =>
  withSales(
    async ({ host, page, fake, go }) => {
      await ok(host, 'set_stripe_key', { key: testKey });
      const cafe = await customer(host, 'Harbour Café');
      fake.fail('POST', '/prices');
      await go(`/sales/invoices/new?customer=${cafe}`);
      await field(page, 'Rate of line 1').fill('100');
      await page.getByRole('button', { name: 'Post invoice' }).click();
      await expectRedText(
        page,
        "The invoice was posted, but its Stripe payment link couldn't be made. Try again below."
      );
      await page.getByRole('heading', { name: 'Invoice INV-1001' }).waitFor();
      await page.getByRole('button', { name: 'Make payment link' }).waitFor();
      await screenshot(page, 'sales-document-link-failed.png');
    },
    { stripe: true }
  ));

test('the invoice list checks Stripe quietly and records a paid checkout session', () =>
  withSales(
    async ({ host, page, books, fake, go }) => {
      await ok(host, 'set_stripe_key', { key: testKey });
      const cafe = await customer(host, 'Harbour Café');
      const invoice = await postInvoice(host, books, cafe, 11400, { date: '2026-06-01', due: '2026-07-01' });
      await ok(host, 'create_payment_link', { id: invoice });
      fake.pay(fake.links[0].id, {
        id: 'cs_test_1',
        amountCents: 11400,
        feeCents: 361,
        created: Math.floor(new Date('2026-06-20T15:00:00Z').getTime() / 1000)
      });
      await go('/sales');
      await page.getByText('Recorded 1 Stripe payment totalling $114.00.').waitFor();
      await page.getByText('No unpaid invoices.').waitFor();
      assert.ok(
        fake.requests.some((r) => r.path === '/checkout/sessions' && r.query.payment_link === fake.links[0].id)
      );
      await screenshot(page, 'sales-list-stripe-recorded.png');
      await page.getByRole('button', { name: 'Check Stripe for payments' }).click();
      await page.getByText('No new Stripe payments.').waitFor();

      const [payment] = await ok(host, 'list_customer_payments', { customerId: cafe });
      assert.deepEqual([payment.amountCents, payment.feeCents, payment.fromStripe], [11400, 361, true]);
      await go(`/sales/payments/${payment.id}`);
      await page.getByText('$3.61 processing fee · $110.39 deposited').waitFor();
      assert.equal(await page.getByRole('button', { name: 'Remove' }).count(), 0);
      await page.getByRole('button', { name: 'Void' }).click();
      await page.getByText('Voided', { exact: true }).waitFor();
      assert.equal(
        (await questions(host)).at(-1),
        "Voiding reverses this payment in your books, and the invoices it paid will show as owing again. This doesn't refund the customer through Stripe; do that in the Stripe Dashboard. Continue?"
      );
      await go(`/sales/invoices/${invoice}`);
      await page
        .locator('.sl-applications')
        .getByRole('link', { name: /^Payment/u })
        .waitFor();
      assert.equal(await page.locator('li.sl-struck').count(), 1);
    },
    { stripe: true }
  ));
