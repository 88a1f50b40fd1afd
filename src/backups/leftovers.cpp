#include "backups/leftovers.hpp"

#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "backups/folder.hpp"
#include "companies/company_files.hpp"
#include "companies/slug.hpp"
#include "db/connection.hpp"

namespace backups {
namespace fs = std::filesystem;

namespace {

std::mutex in_use_mutex;
std::set<fs::path> in_use;

fs::path with_suffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

// The database file a name belongs to: itself, or the file a companion stands beside.
std::string without_companion_suffix(std::string name) {
  for (std::string_view suffix : {"-wal", "-shm", "-journal"})
    if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  return name;
}

bool is_staged_copy(const std::string& name) {
  return name == ".restoring.tmp" || (name.starts_with(".restoring-") && name.ends_with(".tmp"));
}

// The newest set-aside copy of a company's file in "replaced", when there is one.
std::optional<fs::file_time_type> newest_replaced_copy(const fs::path& folder, const std::string& stem) {
  std::optional<fs::file_time_type> newest;
  std::error_code ec;
  std::string prefix = stem + " replaced ";
  for (fs::directory_iterator it(folder / "replaced", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".sqlite")) continue;
    auto when = fs::last_write_time(it->path(), ec);
    if (!ec && (!newest || when > *newest)) newest = when;
    ec.clear();
  }
  return newest;
}

// Puts a staged copy back under its company's name when the company file went missing between
// the set-aside and the rename of an earlier restore; answers whether it did.
bool bring_back(const fs::path& folder, const fs::path& staged) {
  auto name = check(staged);
  if (!name) return false;
  std::string slug = companies::slugify(*name);
  if (slug.empty()) return false;
  std::string file = slug + std::string(companies::company_extension);
  fs::path target = folder / file;
  if (exists_in_any_form(target)) return false;
  std::error_code ec;
  auto staged_at = fs::last_write_time(staged, ec);
  auto replaced_at = newest_replaced_copy(folder, stem_of(file));
  // The set-aside copy is written after the backup was staged and checked.
  if (ec || !replaced_at || *replaced_at < staged_at) return false;
  {
    auto conn = db::open(sqlite_path(staged));
    if (!conn || !conn->exec("PRAGMA journal_mode = DELETE")) return false;
  }
  companies::remove_with_companions(target);
  fs::rename(staged, target, ec);
  if (ec) return false;
  (void)db::open(sqlite_path(target));
  return true;
}

}  // namespace

WorkingFile::WorkingFile(fs::path path) : path_(std::move(path)) {
  std::lock_guard lock(in_use_mutex);
  in_use.insert(path_);
}

WorkingFile::~WorkingFile() {
  if (!kept_) remove_database_files(path_);
  std::lock_guard lock(in_use_mutex);
  in_use.erase(path_);
}

bool is_in_use(const fs::path& path) {
  std::lock_guard lock(in_use_mutex);
  return in_use.contains(path);
}

void remove_database_files(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::error_code ec;
    fs::remove(with_suffix(path, suffix), ec);
  }
}

void clear_company_leftovers(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = without_companion_suffix(it->path().filename().string());
    fs::path path = folder / name;
    if (name == ".opening-copy.tmp") {
      if (!is_in_use(path)) remove_database_files(path);
    } else if (is_staged_copy(name) && !is_in_use(path)) {
      std::error_code status_ec;
      auto status = fs::symlink_status(path, status_ec);
      if (!status_ec && fs::is_regular_file(status) && bring_back(folder, path)) continue;
      remove_database_files(path);
    }
  }
  ec.clear();
  for (fs::directory_iterator it(folder / "replaced", ec), end; !ec && it != end; it.increment(ec)) {
    fs::path path = folder / "replaced" / without_companion_suffix(it->path().filename().string());
    if (path.filename().string().ends_with(".partial") && !is_in_use(path)) remove_database_files(path);
  }
}

void clear_backup_leftovers(const fs::path& backup_folder) {
  std::error_code ec;
  std::string ending = "." + std::string(backup_extension) + ".partial";
  for (fs::directory_iterator it(backup_folder, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path path = backup_folder / without_companion_suffix(it->path().filename().string());
    if (path.filename().string().ends_with(ending) && !is_in_use(path)) remove_database_files(path);
  }
}

void clear_leftovers(const AppPaths& paths) {
  if (auto data_dir = paths.data_dir()) {
    std::error_code ec;
    if (fs::is_directory(*data_dir / "companies", ec)) clear_company_leftovers(*data_dir / "companies");
  }
  if (auto folder = commands::backup_folder(paths)) clear_backup_leftovers(folder->path);
}

}  // namespace backups
