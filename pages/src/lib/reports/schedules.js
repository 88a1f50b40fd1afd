// What the GIFI and T2125 pages share: copy text and export rows.
import { amountCell } from './csv.js';

// One tab-separated line per report line, joined by LF without a trailing one.
export function copyText(lines, describe) {
  return lines.map((l) => `${l.code}\t${describe(l.code)}\t${amountCell(l.amountCents)}`).join('\n');
}

export function scheduleRows(company, title, headers, sections, describe, { skipEmpty }) {
  const rows = [[company, title], [], headers];
  for (const [sectionTitle, lines] of sections) {
    if (skipEmpty && lines.length === 0) continue;
    rows.push([sectionTitle]);
    for (const l of lines) rows.push([l.code, describe(l.code), amountCell(l.amountCents)]);
  }
  return rows;
}

export const sumAmounts = (accounts) => accounts.reduce((sum, a) => sum + a.amountCents, 0);

export const amountOf = (lines, code) => lines.find((l) => l.code === code)?.amountCents ?? 0;
