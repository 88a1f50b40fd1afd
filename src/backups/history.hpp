#pragma once
// The latest backups of a company file and whether a new one is due.
#include <cstdint>
#include <optional>
#include <vector>

#include "backups/backup.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"

namespace backups {

struct BackupHistory {
  std::vector<Backup> recent;              // at most 10, newest first
  std::optional<std::int64_t> days_since;  // whole days since the newest row
  bool due = false;
};

// Only reads; runs on the open company's connection under the open-company lock.
Result<BackupHistory> history(db::Connection& conn);

}  // namespace backups
