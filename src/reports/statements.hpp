#pragma once
// Balance sheet at a date and profit and loss of a period. The books are never closed, so the
// balance sheet carries earlier and current earnings as two computed figures.
#include <cstdint>
#include <string>

#include "reports/fiscal.hpp"

namespace reports {

struct BalanceSheet {
  std::string as_of;
  std::string fiscal_year_start;
  ReportSection assets;
  ReportSection liabilities;
  ReportSection equity;
  std::int64_t prior_years_earnings_cents = 0;
  std::int64_t current_earnings_cents = 0;
  std::int64_t total_equity_cents = 0;
  std::int64_t total_liabilities_and_equity_cents = 0;
};

struct ProfitAndLoss {
  std::string from;
  std::string to;
  ReportSection revenue;
  ReportSection cost_of_sales;
  std::int64_t gross_profit_cents = 0;
  ReportSection expenses;
  std::int64_t net_income_cents = 0;
};

Result<BalanceSheet> balance_sheet(db::Connection& conn, std::string_view as_of);
Result<ProfitAndLoss> profit_and_loss(db::Connection& conn, std::string_view from, std::string_view to);

Json to_json(const BalanceSheet& sheet);
Json to_json(const ProfitAndLoss& statement);

}  // namespace reports
