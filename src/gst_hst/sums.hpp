#pragma once
// One integer sum read from SQLite. SQLite refuses an integer SUM that leaves 64 bits with
// "integer overflow"; for the books that is "Amounts are too large.".
#include <cstdint>
#include <string>

#include "db/sqlite.hpp"
#include "money.hpp"

namespace gst_hst {

inline Error overflow_as_too_large(Error error) {
  if (error.kind() == Error::Kind::Database && error.message().find("integer overflow") != std::string::npos)
    return money::too_large();
  return error;
}

// The first column of the statement's one row, 0 when it has none or it is NULL.
inline Result<std::int64_t> read_sum(db::Statement& stmt) {
  auto row = stmt.step();
  if (!row) return fail(overflow_as_too_large(row.error()));
  if (!*row || stmt.is_null(0)) return 0;
  return stmt.int64(0);
}

}  // namespace gst_hst
