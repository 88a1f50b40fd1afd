#pragma once
// Report queries and totals: money::Sum for a block's total, step_row for SQLite's sums.
#include <cstdint>

#include "db/sqlite.hpp"
#include "money.hpp"

namespace reports {

// Steps a report query. SQLite's SUM refuses to overflow with its own "integer overflow";
// a report says it the way every other total does.
inline Result<bool> step_row(db::Statement& stmt) {
  auto row = stmt.step();
  if (!row && row.error().message() == "integer overflow") return fail(money::too_large());
  return row;
}

}  // namespace reports
