#pragma once
// The facts of an accountant's copy that the company description carries.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace accountant {

struct CopyInfo {
  std::string made_at;              // when the client made the package (local time)
  std::int64_t own_entries = 0;     // the accountant's manual entries still standing
  std::int64_t unsent_entries = 0;  // those not yet put in a changes file
};

Json to_json(const CopyInfo& info);

// None when the file is not an accountant's copy. Only reads.
Result<std::optional<CopyInfo>> copy_info(db::Connection& conn);

}  // namespace accountant
