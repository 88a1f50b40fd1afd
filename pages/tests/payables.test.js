import assert from 'node:assert/strict';
import { test } from 'node:test';
import { blankLine, lineFromStored, submittedLines, totals } from '../src/lib/payables/billForm.js';
import {
  amountInWords,
  chequeFigures,
  dateDigits,
  lineAmount,
  lineTax,
  nudge,
  paddedWords,
  readOffset,
  statusBadge,
  stubRows
} from '../src/lib/payables/payables.js';

test('a cheque amount reads in words from its integer cents', () => {
  for (const [cents, words] of [
    [123456, 'One thousand two hundred thirty-four and 56/100'],
    [100000000, 'One million and 00/100'],
    [5, 'Zero and 05/100'],
    [75, 'Zero and 75/100'],
    [2105, 'Twenty-one and 05/100'],
    [100100, 'One thousand one and 00/100'],
    [11500, 'One hundred fifteen and 00/100'],
    [200000000, 'Two million and 00/100'],
    [9000, 'Ninety and 00/100'],
    [1900, 'Nineteen and 00/100'],
    [100000000000, 'One billion and 00/100'],
    [
      123456789012345,
      'One trillion two hundred thirty-four billion five hundred sixty-seven million eight hundred ninety thousand one hundred twenty-three and 45/100'
    ],
    [
      Number.MAX_SAFE_INTEGER,
      'Ninety trillion seventy-one billion nine hundred ninety-two million five hundred forty-seven thousand four hundred nine and 91/100'
    ],
    ['100000000000000000', 'One quadrillion and 00/100']
  ])
    assert.equal(amountInWords(cents), words, String(cents));
});

test('the words are padded with stars to 90 characters, a longer text left whole', () => {
  for (const cents of [0, 5, 123456, 98765432]) {
    const text = paddedWords(cents);
    assert.equal(text.length, 90);
    assert.ok(text.startsWith(`${amountInWords(cents)} *`), text);
    assert.match(text.slice(amountInWords(cents).length + 1), /^\*+$/);
  }
  const long = paddedWords(Number.MAX_SAFE_INTEGER);
  assert.equal(long, `${amountInWords(Number.MAX_SAFE_INTEGER)} `);
  assert.equal(chequeFigures(123456), '**1,234.56');
  assert.equal(chequeFigures(5), '**0.05');
  assert.deepEqual(dateDigits('2026-03-05'), ['2', '0', '2', '6', '0', '3', '0', '5']);
});

test('the nudge moves half a millimetre and keeps one decimal', () => {
  let x = 0;
  for (let i = 0; i < 3; i++) x = nudge(x, 0.5);
  assert.equal(x, 1.5);
  for (const [from, step, to] of [
    [0, -0.5, -0.5],
    [0.1, 0.5, 0.6],
    [0.30000000000000004, 0.5, 0.8],
    [-0.5, 0.5, 0],
    [1.2, 0.5, 1.7]
  ])
    assert.equal(nudge(from, step), to, `${from} ${step}`);
  const storage = (value) => ({ getItem: () => value });
  assert.deepEqual(readOffset(storage('{"x":1.5,"y":-0.5}')), { x: 1.5, y: -0.5 });
  for (const bad of [null, 'nonsense', '{"x":"1","y":0}', '[1,2]', '{"x":1}'])
    assert.deepEqual(readOffset(storage(bad)), { x: 0, y: 0 }, String(bad));
  assert.deepEqual(
    readOffset({
      getItem: () => {
        throw new Error('denied');
      }
    }),
    { x: 0, y: 0 }
  );
  assert.deepEqual(readOffset(null), { x: 0, y: 0 });
});

test('line amounts: quantity times rate to the cent, halves away from zero', () => {
  for (const [line, cents] of [
    [{ quantity: '10', rate: '85.00' }, 85000],
    [{ quantity: '', rate: '85.00' }, 8500],
    [{ quantity: '0.5', rate: '0.01' }, 1],
    [{ quantity: '0.5', rate: '-0.01' }, -1],
    [{ quantity: '-0.5', rate: '0.03' }, -2],
    [{ quantity: '0.25', rate: '0.02' }, 1],
    [{ quantity: '0.24', rate: '0.02' }, 0],
    [{ quantity: '3', rate: '33.33' }, 9999],
    [{ amount: '1,234.56' }, 123456],
    [{ amount: '' }, 0],
    [{ amount: '-10' }, -1000],
    [{ amount: '12.345' }, null],
    [{ quantity: 'ten', rate: '5' }, null],
    [{ quantity: '2', rate: 'x' }, null],
    [{ quantity: '90071992547409.91', rate: '1000' }, null]
  ])
    assert.equal(lineAmount(line), cents, JSON.stringify(line));
});

test('line tax: the absolute amount at the rate, rounded half away, with the sign', () => {
  for (const [amount, bp, tax] of [
    [-1000, 1400, -140],
    [1000, 1300, 130],
    [10, 500, 1],
    [-10, 500, -1],
    [9, 500, 0],
    [12345, 1500, 1852],
    [100, 0, 0],
    [0, 1300, 0]
  ])
    assert.equal(lineTax(amount, bp), tax, `${amount} at ${bp}`);
});

test('what a bill submit sends for each line', () => {
  const line = (fields) => ({ ...blankLine(), ...fields });
  const sent = submittedLines([
    line({ accountId: '7', description: 'Labour', quantity: '10', rate: '85.00', taxCodeId: '3' }),
    line({ accountId: '7', rate: '85' }),
    line({}),
    line({ accountId: '8' }),
    line({ accountId: '7', amount: '50', taxCodeId: '3', tax: '6.49', taxTyped: true }),
    line({ accountId: '7', amount: '20', quantity: '4' }),
    line({ itemId: '2', accountId: '7', amount: '30', quantity: '1.5' })
  ]);
  assert.deepEqual(sent.lines, [
    {
      accountId: 7,
      description: 'Labour',
      amountCents: 85000,
      taxCodeId: 3,
      taxCents: null,
      itemId: null,
      quantity: 1000,
      unitPriceCents: 8500
    },
    {
      accountId: 7,
      description: '',
      amountCents: 8500,
      taxCodeId: null,
      taxCents: null,
      itemId: null,
      quantity: null,
      unitPriceCents: 8500
    },
    {
      accountId: 8,
      description: '',
      amountCents: 0,
      taxCodeId: null,
      taxCents: null,
      itemId: null,
      quantity: null,
      unitPriceCents: null
    },
    {
      accountId: 7,
      description: '',
      amountCents: 5000,
      taxCodeId: 3,
      taxCents: 649,
      itemId: null,
      quantity: null,
      unitPriceCents: null
    },
    {
      accountId: 7,
      description: '',
      amountCents: 2000,
      taxCodeId: null,
      taxCents: null,
      itemId: null,
      quantity: null,
      unitPriceCents: null
    },
    {
      accountId: 7,
      description: '',
      amountCents: 3000,
      taxCodeId: null,
      taxCents: null,
      itemId: 2,
      quantity: 150,
      unitPriceCents: null
    }
  ]);
  for (const [lines, message] of [
    [[line({ accountId: '7', amount: 'abc' })], 'Line 1: enter amounts like 1234.56.'],
    [
      [line({}), line({ accountId: '7', amount: '5', taxCodeId: '3', tax: 'x', taxTyped: true })],
      'Line 2: enter amounts like 1234.56.'
    ],
    [[line({ accountId: '7', amount: '5', quantity: '-1' })], 'Line 1: enter the quantity as a number, like 12.'],
    [[line({ itemId: '2', amount: '5', quantity: 'a dozen' })], 'Line 1: enter the quantity as a number, like 12.']
  ])
    assert.equal(submittedLines(lines).error, message);
});

test('stored lines come back as typed text, and totals add typed and worked-out tax', () => {
  const stored = {
    accountId: 7,
    description: 'Labour',
    amountCents: 85000,
    taxCodeId: 3,
    taxCents: 11050,
    itemId: null,
    quantity: 1000,
    unitPriceCents: 8500
  };
  const line = lineFromStored(stored, { salesTax: true, inventory: false });
  assert.deepEqual(
    [line.quantity, line.rate, line.amount, line.tax, line.taxTyped, line.taxCodeId],
    ['10', '85.00', '850.00', '110.50', true, '3']
  );
  assert.equal(lineFromStored(stored, { salesTax: false, inventory: false }).taxCodeId, '');
  const codes = [{ id: 3, rateBp: 1300 }];
  const sums = totals([line, { ...blankLine(), amount: '100', taxCodeId: '3' }], codes);
  assert.deepEqual(sums, { subtotal: 95000, tax: 11050 + 1300, total: 95000 + 12350 });
});

test('the status badge and the stub rows', () => {
  const bill = { status: 'posted', isCredit: false, balanceCents: 500, appliedCents: 0, dueDate: '2026-01-10' };
  assert.deepEqual(statusBadge(bill, '2026-02-01'), { text: 'Overdue since January 10, 2026', red: true });
  assert.equal(statusBadge({ ...bill, appliedCents: 100 }, '2026-01-01').text, 'Part paid · due January 10, 2026');
  assert.equal(statusBadge({ ...bill, balanceCents: 0 }, '2026-01-01').text, 'Paid');
  assert.equal(statusBadge({ ...bill, isCredit: true }, '2026-01-01').text, '$5.00 credit to use');
  const applications = Array.from({ length: 10 }, (_, i) => ({
    label: `Bill #${i}`,
    amountCents: 100,
    effective: i !== 1
  }));
  const rows = stubRows({ unappliedCents: 20000 }, applications);
  assert.equal(rows.length, 9);
  assert.ok(!rows.some((r) => r.label === 'Bill #1'));
  assert.deepEqual(rows.at(-1), { label: 'On account (to apply to future bills)', amountCents: 20000 });
});
