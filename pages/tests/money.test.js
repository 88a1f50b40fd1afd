import assert from 'node:assert/strict';
import { test } from 'node:test';
import { centsToInput, formatMoney, parseMoney } from '../src/lib/money.js';

test('money is shown in accounting style', () => {
  const cases = [
    [0, '$0.00'],
    [-1, '($0.01)'],
    [100000000, '$1,000,000.00'],
    [123450, '$1,234.50'],
    [-123450, '($1,234.50)'],
    [99, '$0.99'],
    [100, '$1.00'],
    [-0, '$0.00'],
    [Number.MAX_SAFE_INTEGER, '$90,071,992,547,409.91'],
    [-Number.MAX_SAFE_INTEGER, '($90,071,992,547,409.91)']
  ];
  for (const [cents, text] of cases) assert.equal(formatMoney(cents), text, `${cents}`);
});

test('typed amounts are read as whole cents or refused', () => {
  const cases = [
    ['', 0],
    ['   ', 0],
    ['$ 1,000', 100000],
    ['1,234.5', 123450],
    ['.5', 50],
    ['5.', 500],
    ['-0.5', -50],
    ['-0', 0],
    ['12.34', 1234],
    ['\u00a01\u00a0234.56', 123456],
    ['90071992547409.91', Number.MAX_SAFE_INTEGER],
    ['90071992547409.92', null],
    ['99999999999999999999', null],
    ['12.345', null],
    ['1e3', null],
    ['-', null],
    ['.', null],
    ['-.', null],
    ['1.2.3', null],
    ['--1', null],
    ['1-', null],
    ['+1', null],
    ['١٢', null],
    ['abc', null]
  ];
  for (const [text, cents] of cases) assert.equal(parseMoney(text), cents, JSON.stringify(text));
  assert.ok(!Object.is(parseMoney('-0.00'), -0));
});

test('commas and blanks count only between groups of three digits of the whole part', () => {
  const cases = [
    ['1,234.50', 123450],
    ['$ 1 000', 100000],
    ['12,345,678', 1234567800],
    ['1 234 567.89', 123456789],
    ['1\u202f234,567', 123456700],
    ['1,000 000', 100000000],
    ['$1,234', 123400],
    ['-$1,234.56', -123456],
    ['$ -1 234', -123400],
    ['- 12', -1200],
    ['  12.50  ', 1250],
    ['1234,567', null],
    // A decimal comma is refused, never read as a larger amount.
    ['3 200,00', null],
    ['1,5', null],
    ['1 500,50', null],
    ['3,20', null],
    ['12,34', null],
    ['1,2345', null],
    ['1 00', null],
    ['0,500', null],
    ['1,234.5,0', null],
    ['1.234,56', null],
    ['1,,000', null],
    ['1  000', null],
    ['1, 000', null],
    [',100', null],
    ['100,', null],
    ['1,000.00,', null],
    ['12.3 4', null],
    ['1 2 3', null]
  ];
  for (const [text, cents] of cases) assert.equal(parseMoney(text), cents, JSON.stringify(text));
});

test('amounts go back into inputs without separators', () => {
  assert.equal(centsToInput(123450), '1234.50');
  assert.equal(centsToInput(-5), '-0.05');
  assert.equal(centsToInput(0), '0.00');
});
