#pragma once
// Files that a restore, an inspection or a backup works in while it runs, and what an
// interrupted one left behind.
#include <filesystem>

#include "app_paths.hpp"

namespace backups {

// Marks a working file as in use by this process, so that clearing leftovers passes it over.
class WorkingFile {
public:
  explicit WorkingFile(std::filesystem::path path);
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;
  // Deletes the file (and its SQLite companions) unless it was kept.
  ~WorkingFile();
  const std::filesystem::path& path() const { return path_; }
  // The file has been renamed to its final name: nothing is left to delete.
  void keep() { kept_ = true; }

private:
  std::filesystem::path path_;
  bool kept_ = false;
};

bool is_in_use(const std::filesystem::path& path);

// Deletes a database file with every companion SQLite may leave beside it (-wal, -shm,
// -journal), passing over failures.
void remove_database_files(const std::filesystem::path& path);

// Removes what interrupted restores and inspections left in the companies folder (staged
// copies, the opening copy, half-written copies in "replaced"). A staged copy whose company
// file is missing while "replaced" holds that company's set-aside copy is a restore that was
// stopped between its two steps: it is brought back under the company's name instead.
void clear_company_leftovers(const std::filesystem::path& companies_folder);

// Removes backups that an interrupted backup left half-written (".partial").
void clear_backup_leftovers(const std::filesystem::path& backup_folder);

// Both, at start, in the companies folder and the backup folder of the settings.
void clear_leftovers(const AppPaths& paths);

}  // namespace backups
