// Figures of the inventory screens: quantities in hundredths, and the count form's date.
import { addDays, daysBetween, fiscalYearRange, today } from '../dates.js';

// 1200 hundredths show as "12", 150 as "1.5".
export function formatQuantity(hundredths) {
  if (hundredths == null) return '';
  const n = Number(hundredths);
  const sign = n < 0 ? '-' : '';
  const abs = Math.abs(n);
  const whole = Math.floor(abs / 100);
  const fraction = abs % 100;
  if (fraction === 0) return `${sign}${whole}`;
  return `${sign}${whole}.${String(fraction).padStart(2, '0').replace(/0$/u, '')}`;
}

// The hundredths a typed quantity stands for; null when it isn't a number of up to two decimals.
export function parseQuantity(text) {
  const match = /^([0-9]*)(?:\.([0-9]{0,2}))?$/u.exec(
    String(text ?? '')
      .replace(/,/gu, '')
      .trim()
  );
  if (!match || (match[1] === '' && !match[2])) return null;
  return Number(match[1] || '0') * 100 + Number((match[2] ?? '').padEnd(2, '0'));
}

// quantity × unit cost / 100, halves away from zero (both are 0 or more here).
export function lineValue(quantity, unitCostCents) {
  return Math.round((quantity * unitCostCents) / 100);
}

// The last day of the previous fiscal year when it is at most 90 days back, else today.
export function proposedCountDate(startMonth, now = today()) {
  const yearEnd = addDays(fiscalYearRange(startMonth, now).from, -1);
  return daysBetween(yearEnd, now) <= 90 ? yearEnd : now;
}

export const validDate = (text) => /^\d{4}-\d{2}-\d{2}$/u.test(String(text ?? ''));
