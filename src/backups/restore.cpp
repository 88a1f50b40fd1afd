#include "backups/restore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "backups/leftovers.hpp"
#include "companies/slug.hpp"
#include "db/connection.hpp"
#include "files/paths.hpp"
#include "text/unicode.hpp"

namespace backups {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view not_a_backup = "That file isn't a Bexlor Accounting backup, or it's damaged.";

fs::path with_suffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

Error errno_error() { return Error::io(std::error_code(errno, std::generic_category()).message()); }

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A staging name in the companies folder that no other call holds: marked in use, then
// created exclusively. Answers the file with its open descriptor.
Result<std::pair<std::unique_ptr<WorkingFile>, int>> reserve_staging_name(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, "%08x%08x%04x", random(), random(), counter++ & 0xffffu);
    auto staged = std::make_unique<WorkingFile>(folder / (std::string(".restoring-") + unique + ".tmp"));
    int fd = ::open(staged->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{std::move(staged), fd};
    int error = errno;
    staged->keep();  // someone else's
    if (error != EEXIST) return fail(Error::io(std::error_code(error, std::generic_category()).message()));
  }
  return fail(Error::io(std::make_error_code(std::errc::file_exists).message()));
}

std::uint32_t big_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// How many bytes of the file SQLite reads, from its header, when the header agrees with the
// file's real size; none for what isn't a sound SQLite file. A file written by SQLite is
// exactly as long as its header says, except that the file of a database still in use (with
// its write-ahead log) may have grown ahead of it.
std::optional<std::uintmax_t> database_bytes(int fd, std::uintmax_t real_size, bool has_log) {
  unsigned char header[100];
  if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return std::nullopt;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
  std::uintmax_t page_size = big_endian(header + 16, 2);
  if (page_size == 1) page_size = 65536;
  if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0) return std::nullopt;
  if (real_size % page_size != 0 && !has_log) return std::nullopt;
  std::uintmax_t pages = big_endian(header + 28, 4);
  // Only SQLite before 3.7.0 left the page count unset; the real size stands for it then.
  bool count_valid = pages != 0 && big_endian(header + 24, 4) == big_endian(header + 92, 4);
  if (!count_valid) return real_size - real_size % page_size;
  std::uintmax_t bytes = pages * page_size;
  if (bytes > real_size || (bytes < real_size && !has_log)) return std::nullopt;
  return bytes;
}

Status copy_bytes(int from, int to, std::uintmax_t count) {
  std::vector<char> buffer(1 << 16);
  for (std::uintmax_t offset = 0; offset < count;) {
    auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), count - offset));
    ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(errno_error());
    if (got == 0) return fail(Error::io(std::make_error_code(std::errc::io_error).message()));
    for (ssize_t written = 0; written < got;) {
      ssize_t put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return fail(errno_error());
      written += put;
    }
    offset += static_cast<std::uintmax_t>(got);
  }
  return {};
}

// A company file taken while in use has committed transactions still in its -wal file;
// those are part of the books, so the log travels with the copy.
bool has_write_ahead_log(const fs::path& source) {
  std::error_code ec;
  auto wal = with_suffix(source, "-wal");
  return fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
}

Status copy_log(const fs::path& source, const fs::path& staged) {
  std::error_code ec;
  fs::copy_file(with_suffix(source, "-wal"), with_suffix(staged, "-wal"), fs::copy_options::overwrite_existing, ec);
  if (ec) return fail(Error::io(ec.message()));
  return {};
}

// The chosen file's own bytes, no more, into the staged copy; refused before anything is
// written when it is not the SQLite file its header claims.
Status copy_checked(const fs::path& folder, const fs::path& source, const fs::path& staged, int staged_fd) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));  // a FIFO must not hang us
  if (in.fd < 0) return fail(errno_error());
  struct stat status {};
  if (::fstat(in.fd, &status) != 0) return fail(errno_error());
  if (S_ISDIR(status.st_mode)) return fail(Error::io(std::make_error_code(std::errc::is_a_directory).message()));
  bool has_log = has_write_ahead_log(source);
  auto bytes = S_ISREG(status.st_mode) ? database_bytes(in.fd, static_cast<std::uintmax_t>(status.st_size), has_log)
                                       : std::nullopt;
  if (!bytes) return invalid(not_a_backup);
  std::error_code ec;
  auto space = fs::space(folder, ec);
  std::uintmax_t log_bytes = has_log ? fs::file_size(with_suffix(source, "-wal"), ec) : 0;
  if (!ec && space.available < *bytes + log_bytes)
    return fail(Error::io(std::make_error_code(std::errc::no_space_on_device).message()));
  BEX_TRY(copy_bytes(in.fd, staged_fd, *bytes));
  if (has_log) BEX_TRY(copy_log(source, staged));
  return {};
}

// Migrates the staged copy and folds any write-ahead log into it, leaving one file that is
// already at the current version: nothing half brought up to date ever takes a company's name.
Status bring_up_to_date(const fs::path& staged) {
  BEX_ASSIGN(auto conn, db::open(sqlite_path(staged)));
  BEX_TRY(conn.exec("PRAGMA journal_mode = DELETE"));
  return {};
}

// A rename is only lasting once the folder that holds it is written out.
void sync_folder(const fs::path& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) (void)::fsync(dir.fd);
}

// Keeps a single-file copy of a company file in "replaced" and folds its write-ahead log
// into the file itself, so that the file can then be replaced by a rename with nothing of
// it left beside it. The file stays in place.
Status keep_replaced_copy(const fs::path& folder, const fs::path& path) {
  fs::path replaced = folder / "replaced";
  std::error_code ec;
  fs::create_directories(replaced, ec);
  if (ec) return fail(Error::io(ec.message()));
  std::string file_name = path.filename().string();
  std::string stem = file_name.empty() || !text::is_valid_utf8(file_name) ? "company" : stem_of(file_name);
  {
    BEX_ASSIGN(auto conn, db::Connection::open(sqlite_path(path), SQLITE_OPEN_READWRITE));
    // A file being opened meanwhile (to be refused once it is replaced) may read for a moment.
    sqlite3_busy_timeout(conn.handle(), 5000);
    BEX_ASSIGN(auto stamp, local_stamp(conn));
    // Numbered like backups, so a second restore within the same minute keeps its copy too.
    std::string copy_name = free_name(replaced, stem, "replaced " + stamp, "sqlite");
    WorkingFile partial(replaced / (copy_name + ".partial"));
    remove_database_files(partial.path());  // what a stopped restore may have left
    BEX_TRY(write_copy(conn, partial.path()));
    fs::rename(partial.path(), replaced / copy_name, ec);
    if (ec) return fail(Error::io(ec.message()));
    partial.keep();
    BEX_ASSIGN(auto stmt, conn.prepare("PRAGMA wal_checkpoint(TRUNCATE)"));
    BEX_ASSIGN(bool row, stmt.step());
    if (row && stmt.int64(0) != 0) return fail(Error::database(SQLITE_BUSY, "database is locked"));
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path file = with_suffix(path, suffix);
    if (!exists_in_any_form(file)) continue;
    fs::remove(file, ec);
    if (ec) return fail(Error::io(ec.message()));
  }
  return {};
}

Result<companies::CompanyFile> restore_staged(const fs::path& folder, const fs::path& staged,
                                              const RestoreSteps& steps) {
  BEX_ASSIGN(auto info, describe(folder, staged));
  BEX_TRY(bring_up_to_date(staged));
  if (steps.before_replacing) steps.before_replacing(info);
  fs::path target = folder / info.file;
  if (exists_in_any_form(target)) {
    BEX_TRY(keep_replaced_copy(folder, target));
  } else {
    // Companions without their file would be read as part of the restored books.
    companies::remove_with_companions(target);
  }
  if (steps.before_rename) steps.before_rename();
  // One step: the company's name always names either its old file or the restored one.
  std::error_code ec;
  fs::rename(staged, target, ec);
  if (ec) return fail(Error::io(ec.message()));
  sync_folder(folder);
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

namespace {

Result<std::unique_ptr<WorkingFile>> stage_working(const fs::path& folder, const fs::path& source) {
  auto unreadable = [&](const std::string& reason) {
    return invalid("Couldn't read " + source.string() + ": " + reason);
  };
  if (auto named = files::check_path(source); !named) return unreadable(named.error().message());
  BEX_ASSIGN(auto reserved, reserve_staging_name(folder));
  auto& [staged, fd] = reserved;
  Descriptor out(fd);
  if (auto copied = copy_checked(folder, source, staged->path(), out.fd); !copied) {
    if (copied.error().kind() == Error::Kind::Invalid) return fail(copied.error());
    return unreadable(copied.error().message());
  }
  return std::move(staged);
}

}  // namespace

Result<fs::path> stage(const fs::path& folder, const fs::path& source) {
  BEX_ASSIGN(auto staged, stage_working(folder, source));
  staged->keep();  // the caller's from now on
  return staged->path();
}

Result<BackupInfo> describe(const fs::path& folder, const fs::path& staged) {
  BEX_ASSIGN(auto name, check(staged));
  std::string slug = companies::slugify(name);
  if (slug.empty()) return invalid("That backup's company name can't be used.");
  BackupInfo info;
  info.name = name;
  info.file = slug + std::string(companies::company_extension);
  BEX_ASSIGN(auto conn, db::Connection::open(sqlite_path(staged), SQLITE_OPEN_READONLY));
  BEX_ASSIGN(info.last_entry_date, conn.query_optional_text("SELECT max(date) FROM journal_entries"));
  conn.close();
  info.replaces = exists_in_any_form(folder / info.file);
  return info;
}

Result<BackupInfo> inspect(const fs::path& folder, const fs::path& source) {
  BEX_ASSIGN(auto staged, stage_working(folder, source));
  return describe(folder, staged->path());
}

Result<companies::CompanyFile> restore(const fs::path& folder, const fs::path& source, const RestoreSteps& steps) {
  BEX_ASSIGN(auto staged, stage_working(folder, source));
  BEX_ASSIGN(auto restored, restore_staged(folder, staged->path(), steps));
  staged->keep();  // renamed to the company's file
  return restored;
}

Status set_aside(const fs::path& folder, const fs::path& path) {
  BEX_TRY(keep_replaced_copy(folder, path));
  std::error_code ec;
  if (exists_in_any_form(path)) fs::remove(path, ec);
  if (ec) return fail(Error::io(ec.message()));
  return {};
}

}  // namespace backups
