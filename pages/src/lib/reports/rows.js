// Export rows of the four statements, built from the report the screen holds.
import { amountCell, blankWhenZero } from './csv.js';

const lineRows = (section) => section.lines.map((l) => [l.number, l.name, amountCell(l.amountCents)]);

export function balanceSheetRows(company, sheet) {
  return [
    [company, `Balance sheet at ${sheet.asOf}`],
    [],
    ['Account', 'Name', 'Amount'],
    ['Assets'],
    ...lineRows(sheet.assets),
    [null, 'Total assets', amountCell(sheet.assets.totalCents)],
    ['Liabilities'],
    ...lineRows(sheet.liabilities),
    [null, 'Total liabilities', amountCell(sheet.liabilities.totalCents)],
    ['Equity'],
    ...lineRows(sheet.equity),
    [null, 'Earnings from prior years', amountCell(sheet.priorYearsEarningsCents)],
    [null, `Net income, ${sheet.fiscalYearStart} to date`, amountCell(sheet.currentEarningsCents)],
    [null, 'Total equity', amountCell(sheet.totalEquityCents)],
    [null, 'Total liabilities and equity', amountCell(sheet.totalLiabilitiesAndEquityCents)]
  ];
}

export function profitAndLossRows(company, pl) {
  return [
    [company, `Profit and loss ${pl.from} to ${pl.to}`],
    [],
    ['Account', 'Name', 'Amount'],
    ['Revenue'],
    ...lineRows(pl.revenue),
    [null, 'Total revenue', amountCell(pl.revenue.totalCents)],
    ['Cost of sales'],
    ...lineRows(pl.costOfSales),
    [null, 'Total cost of sales', amountCell(pl.costOfSales.totalCents)],
    [null, 'Gross profit', amountCell(pl.grossProfitCents)],
    ['Expenses'],
    ...lineRows(pl.expenses),
    [null, 'Total expenses', amountCell(pl.expenses.totalCents)],
    [null, pl.netIncomeCents < 0 ? 'Net loss' : 'Net income', amountCell(pl.netIncomeCents)]
  ];
}

export const earlierEarningsLabel = "Earlier years' earnings (retained earnings)";

// The earlier years' earnings as a trial-balance row: a loss on the debit side.
export function earlierEarningsSides(cents) {
  return cents < 0 ? { debit: -cents, credit: 0 } : { debit: 0, credit: cents };
}

export function trialBalanceRows(company, tb) {
  const rows = [
    [company, `Trial balance at ${tb.asOf}`],
    [],
    ['Account', 'Name', 'GIFI', 'Debit', 'Credit'],
    ...tb.lines.map((l) => [
      l.number,
      l.name,
      l.gifiCode ?? null,
      blankWhenZero(l.debitCents),
      blankWhenZero(l.creditCents)
    ])
  ];
  if (tb.priorYearsEarningsCents !== 0) {
    const sides = earlierEarningsSides(tb.priorYearsEarningsCents);
    rows.push([null, earlierEarningsLabel, '3600', blankWhenZero(sides.debit), blankWhenZero(sides.credit)]);
  }
  rows.push([null, 'Total', null, amountCell(tb.totalDebitCents), amountCell(tb.totalCreditCents)]);
  return rows;
}

const creditNormal = new Set(['liability', 'equity', 'revenue']);

// A general-ledger balance on the account's normal side.
export function shownBalance(type, cents) {
  return creditNormal.has(type) ? -cents : cents;
}

export function ledgerDescription(line) {
  if (line.description && line.description !== line.memo) {
    return line.memo ? `${line.memo} · ${line.description}` : line.description;
  }
  return line.memo || line.description;
}

export function generalLedgerRows(company, from, to, accounts) {
  const rows = [
    [company, `General ledger ${from} to ${to}`],
    [],
    ['Account', 'Name', 'Date', 'Description', 'Debit', 'Credit', 'Balance']
  ];
  for (const a of accounts) {
    rows.push([
      a.number,
      a.name,
      from,
      'Opening balance',
      null,
      null,
      amountCell(shownBalance(a.type, a.openingCents))
    ]);
    for (const l of a.lines)
      rows.push([
        a.number,
        a.name,
        l.date,
        ledgerDescription(l),
        blankWhenZero(l.debitCents),
        blankWhenZero(l.creditCents),
        amountCell(shownBalance(a.type, l.balanceCents))
      ]);
    rows.push([a.number, a.name, to, 'Closing balance', null, null, amountCell(shownBalance(a.type, a.closingCents))]);
  }
  return rows;
}
