import assert from 'node:assert/strict';
import { test } from 'node:test';
import { amountCell, blankWhenZero, csvText } from '../src/lib/reports/csv.js';
import { gifiCodesFor, gifiDescription, gifiDescriptions, offeredGifiDescription } from '../src/lib/reports/gifi.js';
import { shiftYear } from '../src/lib/reports/gsthst.js';
import { asOfPresets, periodPresets } from '../src/lib/reports/presets.js';
import { ledgerDescription, trialBalanceRows } from '../src/lib/reports/rows.js';
import { copyText } from '../src/lib/reports/schedules.js';
import { t2125Description, t2125LinesFor } from '../src/lib/reports/t2125.js';

test('amounts are written with two decimals, a minus sign and no separators', () => {
  const cases = [
    [123456, '1234.56'],
    [-5, '-0.05'],
    [0, '0.00'],
    [-123456, '-1234.56'],
    [100000000000, '1000000000.00'],
    [null, null],
    [undefined, null]
  ];
  for (const [cents, text] of cases) assert.equal(amountCell(cents), text, String(cents));
  assert.equal(blankWhenZero(0), null);
  assert.equal(blankWhenZero(1), '0.01');
});

test('CSV text quotes only what needs it and ends every row in CR LF', () => {
  assert.equal(csvText([]), '');
  assert.equal(
    csvText([
      ['Repairs, Maintenance'],
      ['a "b"', 'plain'],
      ['two\nlines', null, 5, ''],
      [],
      ['1', '2', '3', '4', '5', '6', '7']
    ]),
    '"Repairs, Maintenance"\r\n"a ""b""",plain\r\n"two\nlines",,5,\r\n\r\n1,2,3,4,5,6,7\r\n'
  );
  assert.equal(csvText([['cr\rhere']]), '"cr\rhere"\r\n');
});

test('presets follow the fiscal year that holds today', () => {
  assert.deepEqual(
    asOfPresets(4, '2026-02-10').map((p) => p.date),
    ['2026-02-10', '2026-01-31', '2025-03-31']
  );
  assert.deepEqual(
    periodPresets(1, '2026-01-15').map((p) => [p.from, p.to]),
    [
      ['2026-01-01', '2026-01-31'],
      ['2025-12-01', '2025-12-31'],
      ['2026-01-01', '2026-01-15'],
      ['2025-01-01', '2025-12-31']
    ]
  );
});

test('a ledger line shows its description beside a different memo', () => {
  assert.equal(ledgerDescription({ memo: 'Rent', description: 'March' }), 'Rent · March');
  assert.equal(ledgerDescription({ memo: 'Rent', description: 'Rent' }), 'Rent');
  assert.equal(ledgerDescription({ memo: 'Rent', description: '' }), 'Rent');
  assert.equal(ledgerDescription({ memo: '', description: 'March' }), 'March');
});

test('a loss of earlier years goes on the debit side of the trial balance', () => {
  const rows = trialBalanceRows('Co', {
    asOf: '2026-06-30',
    lines: [],
    priorYearsEarningsCents: -100000,
    totalDebitCents: 100000,
    totalCreditCents: 0
  });
  assert.deepEqual(rows.at(-2), [null, "Earlier years' earnings (retained earnings)", '3600', '1000.00', null]);
  assert.deepEqual(rows.at(-1), [null, 'Total', null, '1000.00', '0.00']);
});

test('the fiscal-year arrows keep the day at 28 or less', () => {
  assert.equal(shiftYear('2026-01-31', -1), '2025-01-28');
  assert.equal(shiftYear('2024-02-29', 1), '2025-02-28');
  assert.equal(shiftYear('2026-06-15', 1), '2027-06-15');
});

test('the GIFI table has its 83 codes, totals first, and offers the codes of a type', () => {
  assert.equal(Object.keys(gifiDescriptions).length, 83);
  for (const [code, text] of Object.entries(gifiDescriptions)) assert.ok(text.length > 0, code);
  assert.equal(gifiDescription('3600'), 'Retained earnings/deficit');
  assert.equal(gifiDescription('2599'), 'Total assets');
  assert.equal(gifiDescription('9999'), 'Net income/loss after taxes and extraordinary items');
  assert.equal(gifiDescription('1234'), '');
  // codes an account may carry beyond the offered ones still read by their names
  assert.equal(gifiDescription('1918'), 'Leasehold improvements');
  assert.equal(gifiDescription('8360'), 'Trades and sub-contracts');
  assert.equal(gifiDescription('9995'), 'Deferred income tax provision');
  const equity = gifiCodesFor('equity').map((c) => c.code);
  assert.deepEqual(equity, ['3500', '3520', '3540', '3600', '3700']);
  assert.equal(gifiCodesFor('cost_of_sales').at(-1).code, '8500');
  assert.deepEqual(gifiCodesFor('nothing'), []);
  // beside an account's own code: the offered codes only
  assert.equal(offeredGifiDescription('1001'), 'Cash');
  for (const code of ['2599', '1918', '1234', null, 'constructor'])
    assert.equal(offeredGifiDescription(code), '', String(code));
});

test('the T2125 lines of a type end in 0000, with the year-end adjustment named for cost of sales', () => {
  assert.deepEqual(
    t2125LinesFor('revenue').map((l) => l.line),
    ['8000', '8230', '0000']
  );
  const costs = t2125LinesFor('cost_of_sales');
  assert.equal(
    costs.find((l) => l.line === '8500').description,
    'Year-end inventory adjustment (uses opening and closing inventory)'
  );
  const expenses = t2125LinesFor('expense');
  assert.equal(expenses.length, 22);
  assert.equal(expenses.at(-2).line, '9270');
  assert.deepEqual(t2125LinesFor('asset'), []);
  assert.equal(t2125Description('8500'), 'Closing inventory');
  assert.equal(t2125Description('1234'), '');
});

test('copied schedule lines are tab-separated with a minus sign and no trailing line feed', () => {
  const lines = [
    { code: '8000', amountCents: -123456 },
    { code: '8299', amountCents: 0 }
  ];
  assert.equal(
    copyText(lines, t2125Description),
    `8000\t${t2125Description('8000')}\t-1234.56\n8299\tGross business income\t0.00`
  );
});
