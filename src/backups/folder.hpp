#pragma once
// Where backups go: the folder chosen in the settings, or "Bexlor Accounting Backups" in
// the user's Documents folder.
#include <filesystem>
#include <optional>
#include <string>

#include "app_paths.hpp"
#include "error.hpp"

namespace commands {

struct BackupFolder {
  std::filesystem::path path;
  bool is_default = false;
};

// Creates nothing: the folder is made when a backup is written.
Result<BackupFolder> backup_folder(const AppPaths& paths);

// Saves the choice (trimmed; none or blank goes back to the default). A folder that is
// given must exist.
Status choose_backup_folder(const AppPaths& paths, const std::optional<std::string>& folder);

}  // namespace commands
