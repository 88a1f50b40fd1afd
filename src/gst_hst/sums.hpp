#pragma once
// One integer sum read from SQLite; a sum past 64 bits is "Amounts are too large.".
#include <cstdint>

#include "db/sqlite.hpp"
#include "reports/checked.hpp"

namespace gst_hst {

// The first column of the statement's one row, 0 when it has none or it is NULL.
inline Result<std::int64_t> read_sum(db::Statement& stmt) {
  BEX_ASSIGN(bool row, reports::step_row(stmt));
  if (!row || stmt.is_null(0)) return 0;
  return stmt.int64(0);
}

}  // namespace gst_hst
