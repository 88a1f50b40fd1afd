#pragma once
// The backup state of the open company: where backups go and how recent the last one is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_paths.hpp"
#include "backups/backup.hpp"
#include "commands/app_state.hpp"
#include "json.hpp"

namespace commands {

struct BackupStatus {
  std::string folder;
  bool default_folder = false;
  std::vector<backups::Backup> recent;
  std::optional<std::int64_t> days_since;
  bool due = false;
};

Json to_json(const BackupStatus& status);

// Reads the settings without the lock; holds the lock only while the history is read.
Result<BackupStatus> backup_status(const AppPaths& paths, AppState& state);

}  // namespace commands
