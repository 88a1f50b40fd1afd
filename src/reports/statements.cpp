#include "reports/statements.hpp"

#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "reports/checked.hpp"

namespace reports {
namespace {

// A statement block being filled from account totals; the first overflow sticks.
struct BlockBuilder {
  ReportSection section;
  money::Sum total;

  Status add(const AccountTotal& account, std::int64_t net) {
    if (net == 0) return {};
    BEX_ASSIGN(auto amount, money::mul(block_sign(account.type), net));
    section.lines.push_back({account.account_id, account.number, account.name, amount});
    total += amount;
    return {};
  }
  Result<ReportSection> finish() {
    BEX_ASSIGN(section.total_cents, total.value());
    return std::move(section);
  }
};

}  // namespace

// The blocks and both earnings figures come from one pass over the lines up to `asOf`, split at
// the fiscal-year start; the figures equal those of `section` and `earnings` over the same ranges.
Result<BalanceSheet> balance_sheet(db::Connection& conn, std::string_view as_of) {
  BEX_TRY(db::require_date(conn, as_of));
  BalanceSheet out;
  out.as_of = std::string(as_of);
  BEX_ASSIGN(auto month, fiscal_year_start_month(conn));
  out.fiscal_year_start = fiscal_year_start(as_of, month);
  BEX_ASSIGN(auto totals, account_totals(conn, books_start, as_of, out.fiscal_year_start));

  BlockBuilder assets, liabilities, equity;
  money::Sum prior_earnings, current_earnings;
  for (const auto& account : totals) {
    if (account.type == "asset")
      BEX_TRY(assets.add(account, account.net));
    else if (account.type == "liability")
      BEX_TRY(liabilities.add(account, account.net));
    else if (account.type == "equity")
      BEX_TRY(equity.add(account, account.net));
    else if (ledger::is_income_type(account.type)) {
      prior_earnings -= account.before_split;
      BEX_ASSIGN(auto current_net, money::sub(account.net, account.before_split));
      current_earnings -= current_net;
    }
  }
  BEX_ASSIGN(out.assets, assets.finish());
  BEX_ASSIGN(out.liabilities, liabilities.finish());
  BEX_ASSIGN(out.equity, equity.finish());
  BEX_ASSIGN(out.prior_years_earnings_cents, prior_earnings.value());
  BEX_ASSIGN(out.current_earnings_cents, current_earnings.value());
  money::Sum total_equity;
  total_equity += out.prior_years_earnings_cents;
  total_equity += out.current_earnings_cents;
  total_equity += out.equity.total_cents;
  BEX_ASSIGN(out.total_equity_cents, total_equity.value());
  BEX_ASSIGN(out.total_liabilities_and_equity_cents, money::add(out.liabilities.total_cents, out.total_equity_cents));
  return out;
}

Result<ProfitAndLoss> profit_and_loss(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_TRY(require_range(conn, from, to));
  ProfitAndLoss out;
  out.from = std::string(from);
  out.to = std::string(to);
  BEX_ASSIGN(auto totals, account_totals(conn, from, to, from));
  BlockBuilder revenue, cost_of_sales, expenses;
  for (const auto& account : totals) {
    if (account.type == "revenue")
      BEX_TRY(revenue.add(account, account.net));
    else if (account.type == "cost_of_sales")
      BEX_TRY(cost_of_sales.add(account, account.net));
    else if (account.type == "expense")
      BEX_TRY(expenses.add(account, account.net));
  }
  BEX_ASSIGN(out.revenue, revenue.finish());
  BEX_ASSIGN(out.cost_of_sales, cost_of_sales.finish());
  BEX_ASSIGN(out.expenses, expenses.finish());
  BEX_ASSIGN(out.gross_profit_cents, money::sub(out.revenue.total_cents, out.cost_of_sales.total_cents));
  BEX_ASSIGN(out.net_income_cents, money::sub(out.gross_profit_cents, out.expenses.total_cents));
  return out;
}

Json to_json(const BalanceSheet& sheet) {
  return Json{{"asOf", sheet.as_of},
              {"fiscalYearStart", sheet.fiscal_year_start},
              {"assets", to_json(sheet.assets)},
              {"liabilities", to_json(sheet.liabilities)},
              {"equity", to_json(sheet.equity)},
              {"priorYearsEarningsCents", sheet.prior_years_earnings_cents},
              {"currentEarningsCents", sheet.current_earnings_cents},
              {"totalEquityCents", sheet.total_equity_cents},
              {"totalLiabilitiesAndEquityCents", sheet.total_liabilities_and_equity_cents}};
}

Json to_json(const ProfitAndLoss& statement) {
  return Json{{"from", statement.from},
              {"to", statement.to},
              {"revenue", to_json(statement.revenue)},
              {"costOfSales", to_json(statement.cost_of_sales)},
              {"grossProfitCents", statement.gross_profit_cents},
              {"expenses", to_json(statement.expenses)},
              {"netIncomeCents", statement.net_income_cents}};
}

}  // namespace reports
