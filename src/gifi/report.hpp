#pragma once
// GIFI Schedule 100 (balance sheet and retained earnings) and Schedule 125 (income statement)
// for a period, from the accounts' GIFI codes.
#include <string>
#include <vector>

#include "gifi/balances.hpp"

namespace gifi {

struct GifiReport {
  std::string from;
  std::string to;
  std::vector<GifiLine> balance_sheet;
  std::vector<GifiLine> retained_earnings;
  std::vector<GifiLine> income_statement;
  std::vector<GifiAccount> unmapped;
  std::int64_t ledger_net_income_cents = 0;
};

Result<GifiReport> build(db::Connection& conn, std::string_view from, std::string_view to);

Json to_json(const GifiReport& report);

}  // namespace gifi
