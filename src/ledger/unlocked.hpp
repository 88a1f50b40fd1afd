#pragma once
// The lock date as the writers of the books apply it.
#include <string_view>

#include "db/sqlite.hpp"

namespace ledger {

// Refuses a date on or before the lock date; runs inside the caller's transaction.
Status check_unlocked(db::Connection& conn, std::string_view date);

}  // namespace ledger
