#include "backups/restore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "companies/slug.hpp"
#include "text/unicode.hpp"
#include "db/connection.hpp"

namespace backups {
namespace fs = std::filesystem;

namespace {

fs::path with_suffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

// A staging name in the companies folder that no other call holds: created exclusively.
Result<fs::path> reserve_staging_name(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, "%08x%08x%04x", random(), random(), counter++ & 0xffffu);
    fs::path staged = folder / (std::string(".restoring-") + unique + ".tmp");
    int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return staged;
    }
    if (errno != EEXIST) return fail(Error::io(std::error_code(errno, std::generic_category()).message()));
  }
  return fail(Error::io(std::make_error_code(std::errc::file_exists).message()));
}

Status copy_over(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) return fail(Error::io(std::make_error_code(std::errc::is_a_directory).message()));
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail(Error::io(ec.message()));
  // The copy takes the source's permissions; a backup kept write-protected must still become
  // a company file that can be written.
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  if (ec) return fail(Error::io(ec.message()));
  return {};
}

// A company file taken while in use has committed transactions still in its -wal file;
// those are part of the books, so the log travels with the copy.
bool has_write_ahead_log(const fs::path& source) {
  std::error_code ec;
  auto wal = with_suffix(source, "-wal");
  return fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
}

// Migrates the staged copy and folds any write-ahead log into it, leaving one file that is
// already at the current version: nothing half brought up to date ever takes a company's name.
Status bring_up_to_date(const fs::path& staged) {
  BEX_ASSIGN(auto conn, db::open(sqlite_path(staged)));
  BEX_TRY(conn.exec("PRAGMA journal_mode = DELETE"));
  return {};
}

Result<companies::CompanyFile> restore_staged(const fs::path& folder, const fs::path& staged,
                                              const std::function<void(const BackupInfo&)>& before_replacing) {
  BEX_ASSIGN(auto info, describe(folder, staged));
  BEX_TRY(bring_up_to_date(staged));
  if (before_replacing) before_replacing(info);
  fs::path target = folder / info.file;
  if (exists_in_any_form(target)) {
    BEX_TRY(set_aside(folder, target));
  } else {
    // Companions without their file would be read as part of the restored books.
    companies::remove_with_companions(target);
  }
  std::error_code ec;
  fs::rename(staged, target, ec);
  if (ec) return fail(Error::io(ec.message()));
  // Gives the restored file the company-file settings (write-ahead logging among them).
  BEX_ASSIGN(auto conn, db::open(sqlite_path(target)));
  conn.close();
  return companies::CompanyFile{info.file, info.name, false};
}

}  // namespace

Json to_json(const BackupInfo& info) {
  Json out = Json::object();
  out["name"] = info.name;
  out["file"] = info.file;
  out["replaces"] = info.replaces;
  out["lastEntryDate"] = info.last_entry_date ? Json(*info.last_entry_date) : Json(nullptr);
  return out;
}

Result<fs::path> stage(const fs::path& folder, const fs::path& source) {
  // A NUL would end the name early at the system call, reading another file than the one named.
  if (source.string().find('\0') != std::string::npos)
    return invalid("Couldn't read " + source.string() + ": " + std::make_error_code(std::errc::invalid_argument).message());
  BEX_ASSIGN(auto staged, reserve_staging_name(folder));
  auto copied = copy_over(source, staged);
  if (copied && has_write_ahead_log(source)) copied = copy_over(with_suffix(source, "-wal"), with_suffix(staged, "-wal"));
  if (!copied) {
    companies::remove_with_companions(staged);
    return invalid("Couldn't read " + source.string() + ": " + copied.error().message());
  }
  return staged;
}

Result<BackupInfo> describe(const fs::path& folder, const fs::path& staged) {
  BEX_ASSIGN(auto name, check(staged));
  std::string slug = companies::slugify(name);
  if (slug.empty()) return invalid("That backup's company name can't be used.");
  BackupInfo info;
  info.name = name;
  info.file = slug + std::string(companies::company_extension);
  BEX_ASSIGN(auto conn, db::Connection::open(sqlite_path(staged), SQLITE_OPEN_READWRITE));
  BEX_ASSIGN(info.last_entry_date, conn.query_optional_text("SELECT max(date) FROM journal_entries"));
  conn.close();
  info.replaces = exists_in_any_form(folder / info.file);
  return info;
}

Result<BackupInfo> inspect(const fs::path& folder, const fs::path& source) {
  BEX_ASSIGN(auto staged, stage(folder, source));
  auto info = describe(folder, staged);
  companies::remove_with_companions(staged);
  return info;
}

Result<companies::CompanyFile> restore(const fs::path& folder, const fs::path& source) {
  return restore(folder, source, nullptr);
}

Result<companies::CompanyFile> restore(const fs::path& folder, const fs::path& source,
                                       const std::function<void(const BackupInfo&)>& before_replacing) {
  BEX_ASSIGN(auto staged, stage(folder, source));
  auto restored = restore_staged(folder, staged, before_replacing);
  companies::remove_with_companions(staged);
  return restored;
}

Status set_aside(const fs::path& folder, const fs::path& path) {
  fs::path replaced = folder / "replaced";
  std::error_code ec;
  fs::create_directories(replaced, ec);
  if (ec) return fail(Error::io(ec.message()));
  std::string file_name = path.filename().string();
  std::string stem = file_name.empty() || !text::is_valid_utf8(file_name) ? "company" : stem_of(file_name);
  {
    BEX_ASSIGN(auto conn, db::Connection::open(sqlite_path(path), SQLITE_OPEN_READWRITE));
    BEX_ASSIGN(auto stamp, local_stamp(conn));
    // Numbered like backups, so a second restore within the same minute keeps its copy too.
    std::string copy_name = free_name(replaced, stem, "replaced " + stamp, "sqlite");
    BEX_TRY(write_copy(conn, replaced / copy_name));
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path file = with_suffix(path, suffix);
    if (!exists_in_any_form(file)) continue;
    fs::remove(file, ec);
    if (ec) return fail(Error::io(ec.message()));
  }
  return {};
}

}  // namespace backups
