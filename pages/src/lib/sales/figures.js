// The invoice form's figures, worked out as the books work them out: in whole cents and
// hundredths, with BigInt so that no figure is rounded by the page's number type.
import { parseMoney } from '../money.js';

// A line as typed: { quantity, rate, description } texts and a tax code id or null.
// Hundredths of the quantity (blank reads as 1) and cents of the rate; null when unreadable.
export function readLine(line) {
  const quantityText = String(line.quantity ?? '').trim();
  return {
    quantity: parseMoney(quantityText === '' ? '1' : quantityText),
    rate: parseMoney(line.rate)
  };
}

// A line whose rate and description are both blank is skipped when saving.
export function isEmptyLine(line) {
  return String(line.rate ?? '').trim() === '' && String(line.description ?? '').trim() === '';
}

const abs = (n) => (n < 0n ? -n : n);

// n × m / d rounded to the nearest whole, halves away from zero.
function mulDivRound(n, m, d) {
  const product = n * m;
  const magnitude = (abs(product) * 2n + d) / (2n * d);
  return product < 0n ? -magnitude : magnitude;
}

// { amount, tax } in cents (BigInt); rateBp is the line's tax rate, or null without a code.
// A quantity or rate that can't be read counts as 0.
export function lineFigures(line, rateBp) {
  const { quantity, rate } = readLine(line);
  if (quantity === null || rate === null) return { amount: 0n, tax: 0n };
  const amount = mulDivRound(BigInt(quantity), BigInt(rate), 100n);
  const tax = rateBp == null ? 0n : mulDivRound(amount, BigInt(rateBp), 10000n);
  return { amount, tax };
}

// Subtotal, GST/HST and Total of the lines; rateOf(taxCodeId) gives a code's basis points.
export function documentTotals(lines, rateOf) {
  let subtotal = 0n;
  let tax = 0n;
  for (const line of lines) {
    const figures = lineFigures(line, line.taxCodeId == null ? null : (rateOf(line.taxCodeId) ?? null));
    subtotal += figures.amount;
    tax += figures.tax;
  }
  return { subtotal, tax, total: subtotal + tax };
}

// The page's checks of the lines, in order; the first sentence that applies, or ''.
export function lineProblem(lines) {
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (isEmptyLine(line)) continue;
    const { quantity, rate } = readLine(line);
    if (quantity === null || quantity <= 0) return `Line ${i + 1}: enter the quantity as a number, like 1 or 2.5.`;
    if (rate === null) return `Line ${i + 1}: enter the rate like 85.00.`;
  }
  return '';
}

// The lines as save_invoice takes them: the non-empty ones, read.
export function linesToSave(lines) {
  return lines
    .filter((line) => !isEmptyLine(line))
    .map((line) => {
      const { quantity, rate } = readLine(line);
      return {
        accountId: line.accountId ?? null,
        description: line.description,
        quantity,
        unitPriceCents: rate,
        taxCodeId: line.taxCodeId ?? null
      };
    });
}
