#pragma once
// Whether a company file is an accountant's copy, and the base ids that separate the client's
// records from the accountant's own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace accountant {

struct CopyBase {
  std::string copy_id;
  std::int64_t base_entry_id = 0;    // the client's largest entry id when the package was made
  std::int64_t base_account_id = 0;  // the client's largest account id
};

// The accountant's own entries still standing, with the base entry id as ?1: every query that
// counts or lists them starts its FROM with this text.
inline constexpr std::string_view own_entries_condition =
    "FROM journal_entries e\n"
    "\tWHERE e.id > ?1 AND e.source = 'manual'\n"
    "\tAND NOT EXISTS (SELECT 1 FROM journal_entries v WHERE v.source = 'manual_void' AND v.source_id = e.id)";

// A file without its company row is no copy.
Result<bool> is_copy(db::Connection& conn);
// None when the file is not an accountant's copy; a missing base id reads as 0.
Result<std::optional<CopyBase>> copy_base(db::Connection& conn);

}  // namespace accountant
