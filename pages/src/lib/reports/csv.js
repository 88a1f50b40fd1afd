// The one CSV format of the report exports: the screens build rows, this turns them into
// text, asks where to save it and hands it to save_csv, which adds the byte-order mark.
import { invoke } from '../bridge.js';
import { saveFile } from '../shell.js';

// Cents as a cell: 123456 → "1234.56", -5 → "-0.05"; a missing amount is an empty cell.
export function amountCell(cents) {
  if (cents === null || cents === undefined) return null;
  const n = Math.trunc(Number(cents));
  const abs = Math.abs(n);
  const whole = Math.floor(abs / 100);
  const text = `${whole}.${String(abs - whole * 100).padStart(2, '0')}`;
  return n < 0 ? `-${text}` : text;
}

// For columns that show a blank instead of 0.00.
export function blankWhenZero(cents) {
  return Number(cents) === 0 ? null : amountCell(cents);
}

function cellText(cell) {
  if (cell === null || cell === undefined) return '';
  const text = String(cell);
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// Every line, the last one too, ends in CR LF; rows keep their own widths.
export function csvText(rows) {
  return rows.map((row) => row.map(cellText).join(',') + '\r\n').join('');
}

const endsInCsv = (name) => name.toLowerCase().endsWith('.csv');

// The saved path, or null when the user cancelled the dialog.
export async function exportCsv(defaultName, rows) {
  const chosen = await saveFile({
    title: 'Export to Excel (CSV)',
    defaultPath: endsInCsv(defaultName) ? defaultName : `${defaultName}.csv`,
    filters: [{ name: 'CSV (opens in Excel)', extensions: ['csv'] }]
  });
  if (chosen === null || chosen === undefined || chosen === '') return null;
  const path = endsInCsv(chosen) ? chosen : `${chosen}.csv`;
  await invoke('save_csv', { path, contents: csvText(rows) });
  return path;
}
