#pragma once
// Whether a manual entry may be changed or voided in this company file: in an accountant's
// copy only the accountant's own entries that haven't been sent back yet may be.
#include <cstdint>

#include "db/sqlite.hpp"

namespace accountant {

Status check_own_entry(db::Connection& conn, std::int64_t entry_id);

}  // namespace accountant
