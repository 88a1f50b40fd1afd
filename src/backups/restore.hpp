#pragma once
// Bringing a backup (or a company file chosen in its place) back into the companies folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "companies/company_files.hpp"
#include "error.hpp"
#include "json.hpp"

namespace backups {

// What a backup holds, told before anything changes.
struct BackupInfo {
  std::string name;                            // the company name stored in it
  std::string file;                            // the company file it restores to
  bool replaces = false;                       // whether something of that name is there now
  std::optional<std::string> last_entry_date;  // the latest journal entry's date
};

Json to_json(const BackupInfo& info);

// Copies the chosen file (with the write-ahead log beside it, when there is one) into the
// companies folder under a staging name of its own, so overlapping calls never share one.
// Its header is checked against its real size first, and only the bytes that SQLite reads
// are copied.
Result<std::filesystem::path> stage(const std::filesystem::path& companies_folder, const std::filesystem::path& source);
Result<BackupInfo> describe(const std::filesystem::path& companies_folder, const std::filesystem::path& staged);
// Leaves the companies folder as it found it.
Result<BackupInfo> inspect(const std::filesystem::path& companies_folder, const std::filesystem::path& source);

// Points in a restore where its caller steps in.
struct RestoreSteps {
  // With the staged backup's description, just before the target is set aside, so that the
  // caller can close a connection it holds on that file.
  std::function<void(const BackupInfo&)> before_replacing;
  // After the set-aside, just before the backup is renamed over the company's file.
  std::function<void()> before_rename;
};

// Puts the backup in place under its company's file name, brought up to date before it
// replaces anything; the file it replaces is kept in "replaced" and then replaced by one
// rename, so the company's name never names nothing.
Result<companies::CompanyFile> restore(const std::filesystem::path& companies_folder,
                                       const std::filesystem::path& source, const RestoreSteps& steps = {});
// Keeps a copy of a company file in "replaced", then deletes it with its companions.
// No other connection to the file may be open.
Status set_aside(const std::filesystem::path& companies_folder, const std::filesystem::path& path);

}  // namespace backups
