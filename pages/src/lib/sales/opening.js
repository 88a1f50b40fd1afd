// The opening-balances page's rows: what "Owed as of" moves, and what is sent.
import { parseMoney } from '../money.js';

// Every row date that still equals the previous "Owed as of" follows it to the new one.
export function movedRows(rows, previous, next) {
  return rows.map((r) => ({
    ...r,
    invoiceDate: r.invoiceDate === previous ? next : r.invoiceDate,
    dueDate: r.dueDate === previous ? next : r.dueDate
  }));
}

// { entries } to post, or { problem } with the first row's sentence. A row with neither a
// customer nor an amount is skipped.
export function openingEntries(rows) {
  const entries = [];
  for (let i = 0; i < rows.length; i++) {
    const r = rows[i];
    if (r.customerId == null && String(r.amount ?? '').trim() === '') continue;
    const cents = parseMoney(r.amount);
    if (r.customerId == null || cents === null || cents <= 0)
      return { problem: `Row ${i + 1}: choose the customer and enter the amount they owe, like 1234.56.` };
    const number = String(r.invoiceNumber ?? '').trim();
    entries.push({
      customerId: r.customerId,
      invoiceNumber: number || null,
      invoiceDate: r.invoiceDate,
      dueDate: r.dueDate,
      amountCents: cents
    });
  }
  return { entries };
}
