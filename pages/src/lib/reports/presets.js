// Preset dates of the report screens, from the computer's local date and the company's
// fiscal-year start month (January when there is none).
import { addDays, fiscalYearRange, monthRange, parts, today } from '../dates.js';

export function startMonthOf(company) {
  const month = Number(company?.fiscalYearStartMonth);
  return Number.isInteger(month) && month >= 1 && month <= 12 ? month : 1;
}

export function asOfPresets(startMonth, now = today()) {
  const { year, month } = parts(now);
  const fiscal = fiscalYearRange(startMonth, now);
  return [
    { label: 'Today', date: now },
    { label: 'End of last month', date: monthRange(year, month - 1).to },
    { label: 'End of last fiscal year', date: addDays(fiscal.from, -1) }
  ];
}

export function periodPresets(startMonth, now = today()) {
  const { year, month } = parts(now);
  const fiscal = fiscalYearRange(startMonth, now);
  return [
    { label: 'This month', ...monthRange(year, month) },
    { label: 'Last month', ...monthRange(year, month - 1) },
    { label: 'Fiscal year to date', from: fiscal.from, to: now },
    { label: 'Last fiscal year', ...fiscalYearRange(startMonth, now, -1) }
  ];
}

// The account link of the statements into the general ledger.
export function ledgerLink(accountId, from, to) {
  const query = new URLSearchParams({ account: String(accountId), from, to });
  return `/reports/ledger?${query}`;
}
