import assert from 'node:assert/strict';
import { test } from 'node:test';
import { documentTotals, lineFigures, lineProblem, linesToSave } from '../src/lib/sales/figures.js';
import {
  accountChoices,
  defaultStatementPeriod,
  documentTitle,
  paymentLink,
  placeLine,
  quantityText,
  statusBadge
} from '../src/lib/sales/labels.js';
import { invoiceMail, statementMail } from '../src/lib/sales/mail.js';
import { customerOwes, filteredRows, firstFilter, listFigures, oldestFirst } from '../src/lib/sales/money_in.js';
import { movedRows, openingEntries } from '../src/lib/sales/opening.js';
import { formatMoney } from '../src/lib/money.js';

const line = (quantity, rate, description = 'Work') => ({ quantity, rate, description, taxCodeId: null });

test('a line is quantity times rate to the cent, halves away from zero, and its tax rounds the same way', () => {
  const cases = [
    // quantity, rate, tax rate, amount, tax
    ['', '85.00', null, 8500n, 0n],
    ['1.5', '85.00', null, 12750n, 0n],
    ['0.5', '0.05', null, 3n, 0n],
    ['0.5', '-0.05', null, -3n, 0n],
    ['1', '1000.00', 1300, 100000n, 13000n],
    ['1', '-1000.00', 1300, -100000n, -13000n],
    ['1', '0.50', 1300, 50n, 7n], // 6.5 cents rounds up
    ['1', '-0.50', 1300, -50n, -7n],
    ['3', '0.333', null, 0n, 0n], // an unreadable rate counts 0
    ['abc', '10', null, 0n, 0n]
  ];
  for (const [quantity, rate, bp, amount, tax] of cases)
    assert.deepEqual(lineFigures(line(quantity, rate), bp), { amount, tax }, `${quantity} × ${rate}`);
});

test('figures beyond the safe integer range stay exact', () => {
  // 90,071,992,547,409.91 × 100 is past 2^53 cents; the product is exact in BigInt.
  const big = lineFigures(line('100', '90071992547409.91'), 1500);
  assert.equal(big.amount, 900719925474099100n);
  assert.equal(big.tax, 135107988821114865n);
  assert.equal(formatMoney(big.amount), '$9,007,199,254,740,991.00');
  const totals = documentTotals(
    [
      { ...line('2', '100.00'), taxCodeId: 7 },
      { ...line('1', '-10.00'), taxCodeId: null }
    ],
    (id) => (id === 7 ? 1300 : undefined)
  );
  assert.deepEqual(totals, { subtotal: 19000n, tax: 2600n, total: 21600n });
});

test('the form stops a bad quantity or rate on the first line that has one', () => {
  const blank = { quantity: '1', rate: '', description: '  ', taxCodeId: null };
  assert.equal(lineProblem([blank, line('0.333', '5')]), 'Line 2: enter the quantity as a number, like 1 or 2.5.');
  assert.equal(lineProblem([line('0', '5')]), 'Line 1: enter the quantity as a number, like 1 or 2.5.');
  assert.equal(lineProblem([line('-1', '5')]), 'Line 1: enter the quantity as a number, like 1 or 2.5.');
  assert.equal(lineProblem([line('1', '8,5.00')]), 'Line 1: enter the rate like 85.00.');
  assert.equal(lineProblem([line('1', '-10'), line('2', '')]), '');
  // Empty lines are left out; a described line without a rate goes with rate 0.
  assert.deepEqual(linesToSave([blank, { ...line('', ''), accountId: 4 }]), [
    { accountId: 4, description: 'Work', quantity: 100, unitPriceCents: 0, taxCodeId: null }
  ]);
});

test('titles, quantities and badges of documents', () => {
  const posted = {
    isCredit: false,
    invoiceNumber: 'INV-1001',
    status: 'posted',
    dueDate: '2026-06-30',
    balanceCents: 500,
    paidCents: 0
  };
  assert.equal(documentTitle(posted), 'Invoice INV-1001');
  assert.equal(documentTitle({ isCredit: true, invoiceNumber: null }), 'Draft credit note');
  assert.equal(quantityText(150), '1.5');
  assert.equal(quantityText(123456), '1,234.56');
  assert.equal(quantityText(123456, { grouping: false }), '1234.56');
  const badge = (changes, now = '2026-06-30') => statusBadge({ ...posted, ...changes }, now);
  const cases = [
    [{ status: 'draft', balanceCents: 0 }, 'Draft', false],
    [{ status: 'voided', balanceCents: 0 }, 'Voided', false],
    [{ isCredit: true, balanceCents: 0 }, 'Used', false],
    [{ isCredit: true, paidCents: 200 }, 'Part used', false],
    [{ isCredit: true }, 'Not yet used', false],
    [{ balanceCents: 0, paidCents: 500 }, 'Paid', false],
    [{ dueDate: '2026-06-29' }, 'Overdue since June 29, 2026', true],
    [{}, 'Due June 30, 2026', false],
    [{ paidCents: 100 }, 'Part paid · due June 30, 2026', false]
  ];
  for (const [changes, text, overdue] of cases) assert.deepEqual(badge(changes), { text, overdue }, text);
});

test('account choices leave out Accounts Receivable and inactive accounts unless chosen', () => {
  const accounts = [
    { id: 1, number: '1010', name: 'Chequing Account', type: 'asset', isActive: true },
    { id: 2, number: '1100', name: 'Accounts Receivable', type: 'asset', isActive: true },
    { id: 3, number: '4000', name: 'Sales', type: 'revenue', isActive: true },
    { id: 4, number: '4100', name: 'Old Sales', type: 'revenue', isActive: false },
    { id: 5, number: '6160', name: 'Fees', type: 'expense', isActive: true }
  ];
  const ids = (groups) => groups.map((g) => [g.label, g.accounts.map((a) => a.id)]);
  assert.deepEqual(ids(accountChoices(accounts)), [
    ['Assets', [1]],
    ['Revenue', [3]],
    ['Expenses', [5]]
  ]);
  assert.deepEqual(ids(accountChoices(accounts, { keep: [4] })), [
    ['Assets', [1]],
    ['Revenue', [3, 4]],
    ['Expenses', [5]]
  ]);
  assert.deepEqual(ids(accountChoices(accounts, { receivable: true, types: ['asset'] })), [['Assets', [1, 2]]]);
});

test('a statement covers from the first of the month 90 days back', () => {
  assert.deepEqual(defaultStatementPeriod('2025-06-15'), { from: '2025-03-01', to: '2025-06-15' });
  assert.deepEqual(defaultStatementPeriod('2025-05-30'), { from: '2025-03-01', to: '2025-05-30' });
  assert.deepEqual(defaultStatementPeriod('2026-01-10'), { from: '2025-10-01', to: '2026-01-10' });
});

const decoded = (href) => {
  const [address, query] = href.slice('mailto:'.length).split('?');
  const params = new URLSearchParams(query.replaceAll('+', '%2B'));
  return { address: decodeURIComponent(address), subject: params.get('subject'), body: params.get('body') };
};

test('the mail link of an invoice and of a credit note', () => {
  const invoice = {
    isCredit: false,
    invoiceNumber: 'INV-1001',
    memo: 'October website maintenance',
    customerEmail: 'ap@harbour.ca',
    dueDate: '2026-07-30',
    totalCents: 11300,
    balanceCents: 6300,
    stripeLinkUrl: 'https://buy.stripe.com/test_123'
  };
  const href = invoiceMail(invoice);
  assert.match(href, /^mailto:ap%40harbour\.ca\?subject=Invoice%20INV-1001%20%C2%B7%20October/u);
  assert.deepEqual(decoded(href), {
    address: 'ap@harbour.ca',
    subject: 'Invoice INV-1001 · October website maintenance',
    body:
      'Hello,\r\n\r\nPlease find attached invoice INV-1001 for $63.00, due July 30, 2026.\r\n\r\n' +
      'You can pay online by card here: https://buy.stripe.com/test_123\r\n\r\nThank you!'
  });
  // Paid up: the total, and no link; a stored link that isn't a secure address is never sent.
  assert.equal(
    decoded(invoiceMail({ ...invoice, balanceCents: 0 })).body,
    'Hello,\r\n\r\nPlease find attached invoice INV-1001 for $113.00, due July 30, 2026.\r\n\r\nThank you!'
  );
  assert.doesNotMatch(decoded(invoiceMail({ ...invoice, stripeLinkUrl: 'javascript:alert(1)' })).body, /pay online/u);
  const credit = {
    ...invoice,
    isCredit: true,
    invoiceNumber: 'CN-1001',
    memo: '',
    customerEmail: null,
    totalCents: 5000
  };
  assert.deepEqual(decoded(invoiceMail(credit)), {
    address: '',
    subject: 'Credit note CN-1001',
    body: 'Hello,\r\n\r\nPlease find attached credit note CN-1001 for $50.00, credited to your account.\r\n\r\nThank you!'
  });
});

test('the mail link of a statement says what the balance is', () => {
  const statement = (closingBalanceCents) => ({
    customer: { email: 'ap@harbour.ca' },
    from: '2026-04-01',
    to: '2026-06-30',
    closingBalanceCents
  });
  const sentence = (cents) => decoded(statementMail(statement(cents), 'Maple & Birch')).body.split('\r\n')[2];
  assert.equal(
    decoded(statementMail(statement(0), 'Maple & Birch')).subject,
    'Statement from Maple & Birch · June 30, 2026'
  );
  assert.equal(
    sentence(12345),
    'Please find attached your statement for April 1, 2026 to June 30, 2026. The balance owing is $123.45.'
  );
  assert.match(sentence(-500), /You have a credit of \$5\.00 with us\.$/u);
  assert.match(sentence(0), /Your account is paid up — thank you\.$/u);
});

test('a credit fills the oldest invoices first until it is used up', () => {
  assert.deepEqual(oldestFirst([6000, 7000], 10000), [6000, 4000]);
  assert.deepEqual(oldestFirst([6000, 7000, 100], 20000), [6000, 7000, 100]);
  assert.deepEqual(oldestFirst([6000, 7000], 0), [0, 0]);
});

test('only a secure web address is used as a payment link', () => {
  assert.equal(paymentLink('https://buy.stripe.com/x'), 'https://buy.stripe.com/x');
  for (const bad of ['http://buy.stripe.com/x', 'javascript:alert(1)', ' https://x', 'HTTPS://x', '', null])
    assert.equal(paymentLink(bad), null, String(bad));
});

test('the invoice list: what customers owe, what is overdue, drafts and the filters', () => {
  const doc = (id, changes) => ({
    id,
    isCredit: false,
    status: 'posted',
    dueDate: '2026-07-01',
    balanceCents: 0,
    ...changes
  });
  const documents = [
    doc(1, { balanceCents: 10000, dueDate: '2026-08-01' }),
    doc(2, { balanceCents: 5000, dueDate: '2026-06-01' }),
    doc(3, { isCredit: true, balanceCents: 2000 }),
    doc(4, { status: 'draft' }),
    doc(5, {})
  ];
  assert.deepEqual(listFigures(documents, '2026-06-30'), { owed: 13000, overdue: 5000, drafts: 1 });
  assert.deepEqual(
    filteredRows(documents, 'unpaid').map((d) => d.id),
    [2, 3, 1]
  );
  assert.deepEqual(
    filteredRows(documents, 'paid').map((d) => d.id),
    [5]
  );
  assert.equal(firstFilter(documents, '2026-06-30'), 'unpaid');
  assert.equal(firstFilter([doc(4, { status: 'draft' })], '2026-06-30'), 'drafts');
});

test('what a customer owes is invoices less credits and payments not yet applied', () => {
  const owes = customerOwes(
    [
      { isCredit: false, balanceCents: 50000 },
      { isCredit: true, balanceCents: 10000 }
    ],
    [
      { isRefund: false, status: 'posted', unappliedCents: 5000 },
      { isRefund: true, status: 'posted', unappliedCents: 700 },
      { isRefund: false, status: 'voided', unappliedCents: 900 }
    ]
  );
  assert.deepEqual(owes, { invoices: 50000, credits: 15000, owes: 35000 });
});

test('opening balances: dates follow "Owed as of" until changed, blank rows are skipped', () => {
  const rows = [
    { invoiceDate: '2024-12-31', dueDate: '2024-12-31' },
    { invoiceDate: '2024-10-05', dueDate: '2024-12-31' }
  ];
  assert.deepEqual(movedRows(rows, '2024-12-31', '2024-11-30'), [
    { invoiceDate: '2024-11-30', dueDate: '2024-11-30' },
    { invoiceDate: '2024-10-05', dueDate: '2024-11-30' }
  ]);
  const row = (customerId, amount, invoiceNumber = '') => ({
    customerId,
    amount,
    invoiceNumber,
    invoiceDate: '2024-12-31',
    dueDate: '2025-01-30'
  });
  assert.deepEqual(openingEntries([row(null, ''), row(3, '1,234.50', ' A-7 ')]), {
    entries: [
      { customerId: 3, invoiceNumber: 'A-7', invoiceDate: '2024-12-31', dueDate: '2025-01-30', amountCents: 123450 }
    ]
  });
  assert.deepEqual(openingEntries([row(null, '')]), { entries: [] });
  for (const bad of [row(null, '5'), row(3, ''), row(3, '0'), row(3, '1.234')])
    assert.deepEqual(openingEntries([row(3, '1'), bad]), {
      problem: 'Row 2: choose the customer and enter the amount they owe, like 1234.56.'
    });
});

test('the place line of an address', () => {
  assert.equal(placeLine({ city: 'Halifax', province: 'NS', postalCode: 'B3H 1A1' }), 'Halifax, NS  B3H 1A1');
  assert.equal(placeLine({ city: ' ', province: 'NS', postalCode: null }), 'NS');
  assert.equal(placeLine({}), '');
});
