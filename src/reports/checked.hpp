#pragma once
// Report queries: step_row and collect_rows for SQLite's sums, money::Sum for a block's total.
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

// Statement::collect with the same overflow message.
template <class Read>
auto collect_rows(db::Statement& stmt, Read&& read) {
  auto rows = stmt.collect(std::forward<Read>(read));
  if (!rows && rows.error().message() == "integer overflow") return decltype(rows)(fail(money::too_large()));
  return rows;
}

}  // namespace reports
