#pragma once
// The backup state of the open company: where backups go and how recent the last one is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backups/backup.hpp"
#include "backups/folder.hpp"
#include "backups/history.hpp"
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

// The chosen folder with the open company's backup history.
BackupStatus backup_status(const BackupFolder& folder, backups::BackupHistory history);

}  // namespace commands
