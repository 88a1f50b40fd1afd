// Dates are YYYY-MM-DD texts in the computer's local time.
import { monthNames } from './labels.js';

const pad = (n, width = 2) => String(n).padStart(width, '0');

export function dateToText(date) {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function today() {
  return dateToText(new Date());
}

// Year, month counted from 0, and day.
export function parts(text) {
  const [year, month, day] = String(text).split('-').map(Number);
  return { year, month: month - 1, day };
}

function localDate(year, month, day) {
  const d = new Date(2000, 0, 1);
  d.setFullYear(year, month, day);
  return d;
}

export function addDays(text, days) {
  const { year, month, day } = parts(text);
  return dateToText(localDate(year, month, day + days));
}

// Calendar days from a to b; taken at UTC midnights so a clock change doesn't count.
export function daysBetween(a, b) {
  const pa = parts(a);
  const pb = parts(b);
  return Math.round((Date.UTC(pb.year, pb.month, pb.day) - Date.UTC(pa.year, pa.month, pa.day)) / 86400000);
}

export function monthRange(year, month) {
  return {
    from: dateToText(localDate(year, month, 1)),
    to: dateToText(localDate(year, month + 1, 0))
  };
}

// The fiscal year holding the reference date (shifted by offset years), for a year
// starting in startMonth (1 to 12).
export function fiscalYearRange(startMonth, reference = today(), offset = 0) {
  const ref = parts(reference);
  const year = (ref.month + 1 >= startMonth ? ref.year : ref.year - 1) + offset;
  return {
    from: dateToText(localDate(year, startMonth - 1, 1)),
    to: dateToText(localDate(year + 1, startMonth - 1, 0))
  };
}

const datePattern = /^(\d{4})-(\d{2})-(\d{2})$/;

// "March 9, 2026"; a text that isn't a date is shown as it is.
export function longDate(text) {
  const match = datePattern.exec(String(text ?? ''));
  if (!match) return String(text ?? '');
  const month = Number(match[2]);
  if (month < 1 || month > 12) return String(text);
  return `${monthNames[month - 1]} ${Number(match[3])}, ${Number(match[1])}`;
}
