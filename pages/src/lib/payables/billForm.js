// What the bill form works out from its lines as typed, and what it sends.
import { centsToInput, parseMoney } from '../money.js';
import { lineAmount, lineTax } from './payables.js';

export function blankLine(accountId = '', taxCodeId = '') {
  return {
    accountId: accountId === null ? '' : String(accountId),
    itemId: '',
    description: '',
    quantity: '',
    rate: '',
    amount: '',
    tax: '',
    taxCodeId: taxCodeId === null ? '' : String(taxCodeId),
    taxTyped: false
  };
}

const idOrNull = (text) => (text === '' || text == null ? null : Number(text));

// A stored line as the form edits it.
export function lineFromStored(line, { salesTax, inventory }) {
  const hasTaxCode = salesTax && line.taxCodeId != null;
  const quantityShown =
    line.quantity != null && (line.unitPriceCents != null || inventory) ? centsToInput(line.quantity) : '';
  return {
    accountId: line.accountId == null ? '' : String(line.accountId),
    itemId: inventory && line.itemId != null ? String(line.itemId) : '',
    description: line.description ?? '',
    quantity: quantityShown.replace(/(\.\d*?)0+$/, '$1').replace(/\.$/, ''),
    rate: line.unitPriceCents != null ? centsToInput(line.unitPriceCents) : '',
    amount: centsToInput(line.amountCents),
    tax: hasTaxCode ? centsToInput(line.taxCents) : '',
    taxCodeId: hasTaxCode ? String(line.taxCodeId) : '',
    taxTyped: hasTaxCode
  };
}

// A line nobody has started: the vendor's account and the default tax code may go on it.
export const untouched = (line) =>
  line.description.trim() === '' && line.amount.trim() === '' && line.rate.trim() === '';

export const skipped = (line) => line.accountId === '' && line.itemId === '' && untouched(line);

export function rateOf(taxCodes, taxCodeId) {
  return taxCodes.find((c) => String(c.id) === String(taxCodeId))?.rateBp ?? 0;
}

export function calculatedTax(line, taxCodes) {
  if (line.taxCodeId === '') return 0;
  return lineTax(lineAmount(line) ?? 0, rateOf(taxCodes, line.taxCodeId));
}

// The tax a line counts with: typed over, or worked out.
export function lineTaxCents(line, taxCodes) {
  if (line.taxCodeId === '') return 0;
  if (line.taxTyped) return parseMoney(line.tax) ?? 0;
  return calculatedTax(line, taxCodes);
}

export function totals(lines, taxCodes) {
  let subtotal = 0;
  let tax = 0;
  for (const line of lines) {
    subtotal += lineAmount(line) ?? 0;
    tax += lineTaxCents(line, taxCodes);
  }
  return { subtotal, tax, total: subtotal + tax };
}

// The lines as save_bill takes them, or the first problem found.
export function submittedLines(lines) {
  const out = [];
  for (const [index, line] of lines.entries()) {
    const n = index + 1;
    if (skipped(line)) continue;
    const amountCents = lineAmount(line);
    const typedTax = line.taxCodeId !== '' && line.taxTyped ? parseMoney(line.tax) : null;
    if (amountCents === null || (line.taxCodeId !== '' && line.taxTyped && typedTax === null))
      return { error: `Line ${n}: enter amounts like 1234.56.` };
    const quantityText = line.quantity.trim();
    const hundredths = quantityText === '' ? null : parseMoney(quantityText);
    // A quantity typed on an item's line must be read, not dropped.
    if ((hundredths !== null && hundredths < 0) || (hundredths === null && quantityText !== '' && line.itemId !== ''))
      return { error: `Line ${n}: enter the quantity as a number, like 12.` };
    const hasRate = line.rate.trim() !== '';
    out.push({
      accountId: idOrNull(line.accountId),
      description: line.description,
      amountCents,
      taxCodeId: idOrNull(line.taxCodeId),
      taxCents: typedTax,
      itemId: idOrNull(line.itemId),
      quantity: (line.itemId !== '' || hasRate) && quantityText !== '' ? hundredths : null,
      unitPriceCents: hasRate ? parseMoney(line.rate) : null
    });
  }
  return { lines: out };
}
