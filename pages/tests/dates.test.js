import assert from 'node:assert/strict';
import { test } from 'node:test';
import { addDays, dateToText, daysBetween, fiscalYearRange, longDate, monthRange, parts } from '../src/lib/dates.js';

// The runner sets TZ to a zone whose clocks change on 2026-03-08.

test('adding days rolls over month and year ends and clock changes', () => {
  const cases = [
    ['2026-01-31', 1, '2026-02-01'],
    ['2026-03-01', -1, '2026-02-28'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2025-12-31', 1, '2026-01-01'],
    ['2026-03-07', 1, '2026-03-08'],
    ['2026-03-07', 2, '2026-03-09'],
    ['2026-11-01', 1, '2026-11-02'],
    ['2026-03-09', -2, '2026-03-07'],
    ['0099-12-31', 1, '0100-01-01']
  ];
  for (const [date, days, want] of cases) assert.equal(addDays(date, days), want, `${date} ${days}`);
});

test('days between counts calendar days', () => {
  assert.equal(daysBetween('2026-03-07', '2026-03-09'), 2);
  assert.equal(daysBetween('2026-03-09', '2026-03-07'), -2);
  assert.equal(daysBetween('2025-12-31', '2026-12-31'), 365);
  assert.equal(daysBetween('2026-11-01', '2026-11-02'), 1);
});

test('month and fiscal-year ranges', () => {
  assert.deepEqual(monthRange(2024, 1), { from: '2024-02-01', to: '2024-02-29' });
  assert.deepEqual(monthRange(2026, 11), { from: '2026-12-01', to: '2026-12-31' });
  assert.deepEqual(fiscalYearRange(4, '2026-02-10'), { from: '2025-04-01', to: '2026-03-31' });
  assert.deepEqual(fiscalYearRange(1, '2026-02-10'), { from: '2026-01-01', to: '2026-12-31' });
  assert.deepEqual(fiscalYearRange(4, '2026-04-01'), { from: '2026-04-01', to: '2027-03-31' });
  assert.deepEqual(fiscalYearRange(4, '2026-02-10', -1), { from: '2024-04-01', to: '2025-03-31' });
  assert.deepEqual(fiscalYearRange(3, '2023-06-15', 1), { from: '2024-03-01', to: '2025-02-28' });
});

test('date texts, parts and long dates', () => {
  assert.equal(dateToText(new Date(2026, 2, 9)), '2026-03-09');
  assert.deepEqual(parts('2026-03-09'), { year: 2026, month: 2, day: 9 });
  assert.equal(longDate('2026-03-09'), 'March 9, 2026');
  assert.equal(longDate('2025-12-31'), 'December 31, 2025');
  assert.equal(longDate('not a date'), 'not a date');
});
