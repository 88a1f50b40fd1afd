import assert from 'node:assert/strict';
import { test } from 'node:test';
import { formatQuantity, lineValue, parseQuantity, proposedCountDate } from '../src/lib/inventory/inventory.js';

test('quantities are hundredths both ways', () => {
  for (const [text, hundredths] of [
    ['12', 1200],
    ['1.5', 150],
    ['0.05', 5],
    ['.25', 25],
    ['1,200', 120000]
  ])
    assert.equal(parseQuantity(text), hundredths, text);
  for (const bad of ['', '.', '1.234', '-1', 'abc', '1 2']) assert.equal(parseQuantity(bad), null, bad);
  assert.deepEqual([1200, 150, 5, 0, -250].map(formatQuantity), ['12', '1.5', '0.05', '0', '-2.5']);
});

test('a line is worth quantity times unit cost, half a cent rounding up', () => {
  assert.equal(lineValue(150, 333), 500);
  assert.equal(lineValue(1200, 4550), 54600);
});

test('the count date is the last fiscal year-end when at most 90 days back', () => {
  assert.equal(proposedCountDate(1, '2026-03-31'), '2025-12-31');
  assert.equal(proposedCountDate(1, '2026-04-01'), '2026-04-01');
  assert.equal(proposedCountDate(4, '2026-04-10'), '2026-03-31');
});
