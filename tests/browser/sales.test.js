// The sales screens without Stripe: customers, the invoice form's figures and its posting,
// credits and payments applied and refunded, the statement and its mail link, the aging and
// opening balances. The pages run on June 30, 2026, in Toronto.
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
  questions,
  salesSuite
} from './sales_books.js';

const withSales = salesSuite();

test('customers are added from their form and from the invoice form; two taxed lines are figured and posted', () =>
  withSales(async ({ host, page, go }) => {
    await go('/sales/customers');
    await page.getByText('No customers yet.', { exact: false }).waitFor();
    await page.getByRole('link', { name: 'Add customer' }).click();
    await page.getByRole('heading', { name: 'Add Customer' }).waitFor();
    await field(page, 'Name').fill('Harbour Café');
    await field(page, 'Email').fill('  ap@harbourcafe.ca ');
    await field(page, 'City').fill('Halifax');
    await field(page, 'Province').selectOption({ label: 'Nova Scotia' });
    await field(page, 'Payment terms').fill('30.5');
    await page.getByRole('button', { name: 'Add customer' }).click();
    await expectRedText(page, 'Enter the payment terms as a whole number of days, like 30.');
    await field(page, 'Payment terms').fill('15');
    await expectChosen(field(page, 'Usual account'), /^4000 · /u);
    await expectChosen(field(page, 'Usual tax code'), /^HST-NS · 14%/u);
    await page.getByRole('button', { name: 'Add customer' }).click();
    await page.getByRole('heading', { name: 'Customers' }).waitFor();
    await page.getByRole('row').filter({ hasText: 'Harbour Café' }).waitFor();
    const [saved] = await ok(host, 'list_customers', { today: '2026-06-30' });
    const stored = await ok(host, 'get_customer', { id: saved.id });
    assert.deepEqual(
      [stored.email, stored.city, stored.province, stored.phone, stored.termsDays],
      ['ap@harbourcafe.ca', 'Halifax', 'NS', null, 15]
    );
    await screenshot(page, 'sales-customers.png');

    await go('/sales/invoices/new');
    await page.getByRole('heading', { name: 'New Invoice' }).waitFor();
    await field(page, 'Customer').selectOption({ label: '+ Add a new customer…' });
    await page.getByText('Added with 30-day terms.', { exact: false }).waitFor();
    await field(page, 'Name of the new customer').fill('Dockside Books');
    await page.getByRole('button', { name: 'Add customer' }).click();
    await page.getByText('30 days after the invoice date').waitFor();
    await expectChosen(field(page, 'Customer'), 'Dockside Books');
    assert.equal(await field(page, 'Due date').inputValue(), '2026-07-30');
    await screenshot(page, 'sales-invoice-new-customer.png');

    // Harbour Café's 15-day terms move the due date; the lines take its account and code.
    await field(page, 'Customer').selectOption({ label: 'Harbour Café' });
    await page.getByText('15 days after the invoice date').waitFor();
    assert.equal(await field(page, 'Due date').inputValue(), '2026-07-15');
    await field(page, 'Description of line 1').fill('Logo design');
    await field(page, 'Quantity of line 1').fill('1.5');
    await field(page, 'Rate of line 1').fill('85.00');
    await page.getByRole('button', { name: '+ Add line' }).click();
    await field(page, 'Description of line 2').fill('Hosting, three months');
    await field(page, 'Quantity of line 2').fill('3');
    await field(page, 'Rate of line 2').fill('19.99');
    for (const n of [1, 2]) {
      await expectChosen(field(page, `Account of line ${n}`), /^4000 · /u);
      await expectChosen(field(page, `Tax code of line ${n}`), /^HST-NS · 14%/u);
    }
    const figure = (selector) => page.locator(selector).innerText();
    assert.equal(await figure('[data-line-amount="1"]'), '$127.50');
    assert.equal(await figure('[data-line-amount="2"]'), '$59.97');
    assert.equal(await figure('[data-total="subtotal"]'), '$187.47');
    assert.equal(await figure('[data-total="tax"]'), '$26.25'); // 17.85 + 8.3958 → 8.40
    assert.equal(await figure('[data-total="total"]'), '$213.72');
    // A typed due date stays when the invoice date moves.
    await field(page, 'Due date').fill('2026-07-20');
    await field(page, 'Invoice date').fill('2026-06-29');
    assert.equal(await field(page, 'Due date').inputValue(), '2026-07-20');
    await field(page, 'Description').fill('June design work');
    await screenshot(page, 'sales-invoice-form.png');

    await page.getByRole('button', { name: 'Post and copy' }).click();
    await page
      .getByText(
        'Invoice INV-1001 was posted. This is a copy of it — change the date or amounts, then post. It gets the next invoice number when it’s posted.'.replace(
          '’',
          "'"
        )
      )
      .waitFor();
    const [first] = await ok(host, 'list_invoices', { customerId: null });
    const posted = await ok(host, 'get_invoice', { id: first.id });
    assert.deepEqual(
      [posted.invoice.invoiceNumber, posted.invoice.invoiceDate, posted.invoice.dueDate, posted.invoice.memo],
      ['INV-1001', '2026-06-29', '2026-07-20', 'June design work']
    );
    assert.deepEqual(
      [posted.invoice.subtotalCents, posted.invoice.taxCents, posted.invoice.totalCents],
      [18747, 2625, 21372]
    );
    assert.deepEqual(
      posted.lines.map((l) => [l.description, l.quantity, l.unitPriceCents, l.amountCents, l.taxCents]),
      [
        ['Logo design', 150, 8500, 12750, 1785],
        ['Hosting, three months', 300, 1999, 5997, 840]
      ]
    );
    // The copy holds the customer, lines and description, on the source's date, with the focus there.
    await expectChosen(field(page, 'Customer'), 'Harbour Café');
    assert.equal(await field(page, 'Invoice date').inputValue(), '2026-06-29');
    assert.equal(await field(page, 'Description of line 2').inputValue(), 'Hosting, three months');
    assert.equal(await field(page, 'Description').inputValue(), 'June design work');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('type')), 'date');
    await screenshot(page, 'sales-invoice-copy.png');
    await page.getByRole('button', { name: 'Post invoice' }).click();
    await page.getByRole('heading', { name: 'Invoice INV-1002' }).waitFor();
    assert.equal(
      (await page.locator('.gl-intro').first().innerText()).replace(/\s+/gu, ' ').trim(),
      'To Harbour Café · dated June 29, 2026 · due July 14, 2026'
    );
    await page.getByText('Due July 14, 2026', { exact: true }).waitFor();
    await page.getByRole('row').filter({ hasText: 'Logo design' }).getByText('4000 · Sales').waitFor();
    await page.getByText('Still owing: $213.72').waitFor();
    await screenshot(page, 'sales-document.png');
  }));

test('a failed save keeps what was typed and shows the refusal in red; a draft is saved and deleted', () =>
  withSales(async ({ host, page, go }) => {
    const cafe = await customer(host, 'Harbour Café');
    await ok(host, 'set_locked_through', { date: '2026-06-30' });
    await go(`/sales/invoices/new?customer=${cafe}`);
    await field(page, 'Description of line 1').fill('Logo design');
    await field(page, 'Rate of line 1').fill('100');
    await page.getByRole('button', { name: 'Post invoice' }).click();
    await expectRedText(
      page,
      'The books are locked through 2026-06-30, so nothing dated 2026-06-30 can be posted, changed or voided. To change that period, move the lock date in Settings.'
    );
    assert.equal(await field(page, 'Rate of line 1').inputValue(), '100');
    await field(page, 'Quantity of line 1').fill('0.333');
    await page.getByRole('button', { name: 'Save as draft' }).click();
    await expectRedText(page, 'Line 1: enter the quantity as a number, like 1 or 2.5.');
    await field(page, 'Quantity of line 1').fill('2');
    await page.getByRole('button', { name: 'Save as draft' }).click();
    await page.getByRole('heading', { name: 'Invoices' }).waitFor();
    // With only a draft and nothing owed, the list opens on Drafts.
    assert.equal(await page.getByRole('button', { name: 'Drafts' }).getAttribute('aria-pressed'), 'true');
    await page.getByRole('link', { name: 'Draft invoice' }).click();
    await page.getByRole('heading', { name: 'Invoice to Harbour Café' }).waitFor();
    await page.getByRole('button', { name: 'Delete draft' }).click();
    await page.getByRole('heading', { name: 'Invoices' }).waitFor();
    assert.deepEqual(await ok(host, 'list_invoices', { customerId: null }), []);
    assert.ok((await questions(host)).includes('Delete this draft invoice?'));
  }));

test('a credit note is applied to the oldest invoices first, then what is left is refunded', () =>
  withSales(async ({ host, page, books, go }) => {
    const cafe = await customer(host, 'Harbour Café');
    await postInvoice(host, books, cafe, 6000, { date: '2026-04-01', due: '2026-05-01' });
    await postInvoice(host, books, cafe, 7000, { date: '2026-05-01', due: '2026-05-31' });
    const credit = await postInvoice(host, books, cafe, 15000, {
      date: '2026-06-01',
      due: '2026-06-01',
      isCredit: true
    });
    await go(`/sales/invoices/${credit}`);
    await page.getByRole('heading', { name: 'Credit note CN-1001' }).waitFor();
    await page.getByText('Not yet used').waitFor();
    await page.getByRole('link', { name: 'Apply to invoices' }).click();
    await page.getByRole('heading', { name: 'Apply a Credit · Harbour Café' }).waitFor();
    await expectChosen(field(page, 'Credit to use'), 'Credit note CN-1001 dated June 1, 2026 · $150.00 left');
    await page.getByRole('button', { name: 'Apply to the oldest invoices first' }).click();
    assert.equal(await field(page, 'Apply to invoice INV-1001').inputValue(), '60.00');
    assert.equal(await field(page, 'Apply to invoice INV-1002').inputValue(), '70.00');
    await field(page, 'Apply to invoice INV-1002').fill('100.00');
    assert.ok(await page.getByRole('button', { name: 'Apply $160.00' }).isDisabled());
    await field(page, 'Apply to invoice INV-1002').fill('70.00');
    await screenshot(page, 'sales-apply-credit.png');
    await page.getByRole('button', { name: 'Apply $130.00' }).click();
    await page.getByRole('heading', { name: 'Credit note CN-1001' }).waitFor();
    await page.getByText('Part used').waitFor();
    await page.getByText('Credit left: $20.00').waitFor();
    assert.equal(await page.locator('.sl-applications li').count(), 2);

    await page.getByRole('button', { name: 'Refund' }).click();
    await page.getByText('Money paid back to Harbour Café for this credit note.').waitFor();
    await expectChosen(field(page, 'Paid from'), /^1010 · /u);
    assert.equal(await field(page, 'Amount').inputValue(), '20.00');
    await field(page, 'Amount').fill('0');
    await page.getByRole('button', { name: 'Record refund' }).click();
    await expectRedText(page, 'Enter the amount refunded, like 50.00.');
    await field(page, 'Amount').fill('20.00');
    await field(page, 'Reference').fill('e-Transfer 88');
    await page.getByRole('button', { name: 'Record refund' }).click();
    await page.getByText('Refund of $20.00 recorded.').waitFor();
    await page.getByText('Used', { exact: true }).waitFor();
    // A refund's application has no "Remove"; the two invoices' do.
    assert.equal(await page.locator('.sl-applications li').count(), 3);
    assert.equal(await page.getByRole('button', { name: 'Remove' }).count(), 2);
    await screenshot(page, 'sales-credit-refunded.png');
    const detail = await ok(host, 'get_invoice', { id: credit });
    assert.equal(detail.invoice.balanceCents, 0);
  }));

test('a payment over two invoices with the amount blank, its page, a void, and a refund of an overpayment', () =>
  withSales(async ({ host, page, books, go }) => {
    const cafe = await customer(host, 'Harbour Café');
    const older = await postInvoice(host, books, cafe, 10000, { date: '2026-04-01', due: '2026-05-01' });
    const newer = await postInvoice(host, books, cafe, 5000, { date: '2026-06-01', due: '2026-07-01' });
    await go(`/sales/payments/new?customer=${cafe}&invoice=${newer}`);
    await page.getByRole('heading', { name: 'Receive a Payment' }).waitFor();
    assert.equal(await field(page, 'Payment on invoice INV-1002').inputValue(), '50.00');
    await expectChosen(field(page, 'Customer'), 'Harbour Café (owes $150.00)');
    // Earliest due first; the overdue one's date in red.
    assert.deepEqual(await page.locator('tbody tr td:first-child').allInnerTexts(), ['INV-1001', 'INV-1002']);
    await page.getByRole('button', { name: '$100.00' }).click();
    await page.getByRole('button', { name: 'Record payment of $150.00' }).waitFor();
    await field(page, 'Amount received').fill('120.00');
    await page.getByText('The amounts applied to invoices add up to more than the amount received.').waitFor();
    assert.ok(await page.getByRole('button', { name: 'Record payment of $120.00' }).isDisabled());
    await field(page, 'Amount received').fill('200.00');
    await page
      .getByText("$50.00 isn't applied to an invoice. It stays on Harbour Café's account as a credit.")
      .waitFor();
    await field(page, 'Amount received').fill('');
    await field(page, 'Reference').fill('Cheque 512');
    await screenshot(page, 'sales-receive-payment.png');
    await page.getByRole('button', { name: 'Record payment of $150.00' }).click();
    await page.getByRole('heading', { name: 'Payment from Harbour Café' }).waitFor();
    await page.getByText('June 30, 2026 · into Chequing Account · Cheque 512').waitFor();
    assert.equal(await page.locator('.sl-applications li').count(), 2);
    const [payment] = await ok(host, 'list_customer_payments', { customerId: cafe });
    assert.equal(payment.amountCents, 15000);
    await screenshot(page, 'sales-payment.png');

    await page.getByRole('button', { name: 'Void' }).click();
    await page.getByText('Voided', { exact: true }).waitFor();
    const asked = await questions(host);
    assert.equal(
      asked.at(-1),
      'Voiding reverses this payment in your books, and the invoices it paid will show as owing again. Continue?'
    );
    assert.equal((await ok(host, 'get_invoice', { id: older })).invoice.balanceCents, 10000);

    // Paying 200.00 on the 100.00 invoice leaves 100.00 to refund.
    const overpaid = await ok(host, 'create_customer_payment', {
      payment: {
        customerId: cafe,
        date: '2026-06-15',
        accountId: books.id['1010'],
        amountCents: 20000,
        reference: '',
        memo: '',
        allocations: [{ invoiceId: older, amountCents: 10000 }]
      }
    });
    await go(`/sales/payments/${overpaid}`);
    await page
      .getByText("$100.00 of this payment isn't applied to an invoice. It's a credit on Harbour Café's account.")
      .waitFor();
    await page.getByRole('button', { name: 'Refund' }).click();
    await page.getByText("Money paid back to Harbour Café from what this payment didn't cover.").waitFor();
    assert.equal(await field(page, 'Amount').inputValue(), '100.00');
    await page.getByRole('button', { name: 'Record refund' }).click();
    await page.getByRole('link', { name: /^Refund/u }).waitFor();
    assert.equal(await page.getByText("isn't applied to an invoice", { exact: false }).count(), 0);
    await screenshot(page, 'sales-payment-refunded.png');
    await go('/sales/payments');
    await page.getByText('· refund paid out').waitFor();
    assert.equal(await page.locator('tr.sl-struck').count(), 1);
  }));

test('the statement on its default period, printed, and the mail links of a statement and an invoice', () =>
  withSales(async ({ host, page, books, go }) => {
    const cafe = await customer(host, 'Harbour Café', {
      email: 'ap@harbourcafe.ca',
      contactName: 'Ada Moore',
      addressLine1: '5 Pier Road',
      city: 'Dartmouth',
      province: 'NS',
      postalCode: 'B2Y 4A1'
    });
    await postInvoice(host, books, cafe, 40000, { date: '2026-03-15', due: '2026-04-14' });
    const june = await postInvoice(host, books, cafe, 25000, { date: '2026-06-10', due: '2026-07-10' });
    await ok(host, 'save_invoice_settings', {
      settings: {
        numberPrefix: 'INV-',
        nextNumber: 1003,
        footer: 'Pay by e-Transfer to pay@harbourweb.ca\nThank you!',
        stripeAutoLink: true,
        stripeAccountId: null,
        stripeFeeAccountId: null
      }
    });
    await go(`/sales/customers/${cafe}`);
    await page.getByRole('heading', { name: 'Harbour Café' }).waitFor();
    await page.getByRole('link', { name: 'Statement' }).click();
    await page.getByRole('heading', { name: 'Customer Statement' }).waitFor();
    assert.equal(await field(page, 'From').inputValue(), '2026-04-01');
    assert.equal(await field(page, 'To').inputValue(), '2026-06-30');
    await page.getByText('Balance forward').waitFor();
    assert.equal(await page.title(), 'Statement · Harbour Café · Harbour Web Studio');
    const mail = mailParts(await page.getByRole('link', { name: 'Email' }).getAttribute('href'));
    assert.deepEqual(mail, {
      address: 'ap@harbourcafe.ca',
      subject: 'Statement from Harbour Web Studio · June 30, 2026',
      body:
        'Hello,\r\n\r\nPlease find attached your statement for April 1, 2026 to June 30, 2026. ' +
        'The balance owing is $650.00.\r\n\r\nThank you!'
    });
    await screenshot(page, 'sales-statement.png');
    const text = pdfText(await printToPdf(page, 'sales-statement.pdf'));
    assertInOrder(text, [
      'Harbour Web Studio Inc.',
      '12 Water Street',
      'STATEMENT',
      'April 1, 2026 to June 30, 2026',
      'Statement for',
      'Harbour Café',
      'Ada Moore',
      'Balance forward',
      '$400.00',
      'Invoice INV-1002 · due July 10, 2026',
      '$650.00',
      'Amount due',
      'Invoices still owing',
      'Invoice INV-1001 dated March 15, 2026',
      'overdue since',
      'Pay by e-Transfer to pay@harbourweb.ca',
      'Thank you!'
    ]);
    for (const control of ['Print or save PDF', 'Customer Statement', 'Email', 'Print to File'])
      assert.ok(!text.includes(control), control);
    assert.doesNotMatch(text, /^\s*harbourweb\.ca\s*$/mu, 'a statement leaves out the web site');

    await go(`/sales/invoices/${june}`);
    const invoiceMail = mailParts(await page.getByRole('link', { name: 'Email' }).getAttribute('href'));
    assert.deepEqual(invoiceMail, {
      address: 'ap@harbourcafe.ca',
      subject: 'Invoice INV-1002',
      body: 'Hello,\r\n\r\nPlease find attached invoice INV-1002 for $250.00, due July 10, 2026.\r\n\r\nThank you!'
    });
  }));

test('the aging in both modes with the ledger note, and opening balances posted from the page', () =>
  withSales(async ({ host, page, books, go }) => {
    const cafe = await customer(host, 'Harbour Café');
    const dock = await customer(host, 'Dockside Books');
    await postInvoice(host, books, cafe, 30000, { date: '2026-03-01', due: '2026-03-31' }); // 91 days late
    await postInvoice(host, books, dock, 12000, { date: '2026-06-01', due: '2026-07-01' });
    await ok(host, 'post_journal_entry', {
      entry: {
        date: '2026-01-05',
        memo: 'Old receivable',
        lines: [
          { accountId: books.id['1100'], description: '', debitCents: 5000, creditCents: 0 },
          { accountId: books.id['3900'], description: '', debitCents: 0, creditCents: 5000 }
        ]
      }
    });
    await go('/sales/aging');
    await page.getByRole('heading', { name: 'Accounts Receivable Aging' }).waitFor();
    await page.getByText('As of June 30, 2026').waitFor();
    const cafeRow = page.getByRole('row').filter({ hasText: 'Harbour Café' });
    assert.deepEqual(
      (await cafeRow.locator('td').allInnerTexts()).map((t) => t.trim()),
      ['Harbour Café', '', '', '', '', '$300.00', '$300.00']
    );
    assert.equal(await cafeRow.locator('td.sl-red').count(), 1);
    await page
      .getByText('Accounts Receivable in your books is $470.00 on this date, $50.00 more than the invoices above.', {
        exact: false
      })
      .waitFor();
    await screenshot(page, 'sales-aging.png');
    await page.getByLabel('Show each invoice and credit').check();
    await page.getByRole('link', { name: 'Invoice INV-1001 · due 2026-03-31 · 91 days late' }).waitFor();
    const nameRow = page.getByRole('row', { name: 'Harbour Café', exact: true });
    assert.equal((await nameRow.innerText()).trim(), 'Harbour Café');
    assert.match(await page.getByRole('row').filter({ hasText: 'Total Harbour Café' }).innerText(), /\$300\.00/u);
    await screenshot(page, 'sales-aging-detail.png');

    await go('/sales');
    await page.getByRole('link', { name: 'Opening balances' }).click();
    await page.getByRole('heading', { name: 'Opening Balances' }).waitFor();
    assert.equal(await field(page, 'Owed as of').inputValue(), '2026-06-29');
    await expectChosen(field(page, 'Other side'), /^3900 · /u);
    await field(page, 'Due date of row 2').fill('2026-07-15');
    await field(page, 'Owed as of').fill('2025-12-31');
    assert.equal(await field(page, 'Invoice date of row 2').inputValue(), '2025-12-31');
    assert.equal(await field(page, 'Due date of row 2').inputValue(), '2026-07-15');
    await field(page, 'Amount owed of row 1').fill('250.00');
    await page.getByRole('button', { name: 'Post opening balances' }).click();
    await expectRedText(page, 'Row 1: choose the customer and enter the amount they owe, like 1234.56.');
    await field(page, 'Customer of row 1').selectOption({ label: 'Harbour Café' });
    await field(page, 'Invoice number of row 1').fill(' OLD-7 ');
    await field(page, 'Customer of row 2').selectOption({ label: 'Dockside Books' });
    await field(page, 'Amount owed of row 2').fill('1,000');
    await page.getByText('$1,250.00').waitFor();
    await screenshot(page, 'sales-opening.png');
    await page.getByRole('button', { name: 'Post opening balances' }).click();
    await page.getByRole('heading', { name: 'Invoices' }).waitFor();
    assert.equal((await questions(host)).at(-1), 'Post 2 opening balances totalling $1,250.00?');
    const all = await ok(host, 'list_invoices', { customerId: null });
    const opening = all.filter((d) => d.invoiceDate === '2025-12-31');
    assert.deepEqual(opening.map((d) => [d.customerName, d.invoiceNumber, d.dueDate, d.totalCents]).sort(), [
      ['Dockside Books', opening.find((d) => d.customerName === 'Dockside Books').invoiceNumber, '2026-07-15', 100000],
      ['Harbour Café', 'OLD-7', '2025-12-31', 25000]
    ]);
  }));
