#pragma once
// The lock date: the books are locked through this date, inclusive.
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace ledger {

// The stored lock date; none when unset or when the file has no company row. Only reads.
Result<std::optional<std::string>> locked_through(db::Connection& conn);

// Stores the lock date (trimmed; blank or none unlocks the books) and answers what is stored.
// Any valid date is accepted, later or earlier than the present one.
Result<std::optional<std::string>> set_locked_through(db::Connection& conn, const std::optional<std::string>& date);

}  // namespace ledger
