#include "accountant/package_open.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "accountant/copy_info.hpp"
#include "accountant/package.hpp"
#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "backups/leftovers.hpp"
#include "backups/restore.hpp"
#include "companies/slug.hpp"
#include "db/connection.hpp"
#include "files/zip_reading.hpp"

namespace accountant {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view not_a_package =
    "That file isn't a package of books from Bexlor Accounting. Ask your client to send it again.";

// Inspections and openings share the staged name, so they run one at a time.
std::mutex package_mutex;

Error errno_error(int code) { return Error::io(std::error_code(code, std::generic_category()).message()); }

using zip_reading::Archive;
using zip_reading::EntryFile;

bool too_large(std::uint64_t inflated, std::uint64_t stored) {
  if (inflated > max_copy_bytes) return true;
  return inflated > ratio_checked_above && inflated / max_inflation_ratio > stored;
}

// The first entry, in archive order, that opens and whose stored name ends in ".bexlorcopy".
// Names are only compared: an entry's name never becomes a path here.
std::optional<zip_uint64_t> find_copy_entry(::zip_t* archive) {
  const std::string ending = "." + std::string(copy_extension);
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!name || !std::string_view(name).ends_with(ending)) continue;
    EntryFile probe{zip_fopen_index(archive, index, 0)};
    if (probe.handle) return index;
  }
  return std::nullopt;
}

// Inflates the entry into the file a chunk at a time, counting what the decompressor really
// gives: a declared size says nothing about a hostile entry.
Status write_entry(::zip_t* archive, zip_uint64_t index, int out) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) return invalid(not_a_package);
  std::uint64_t stored = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  if ((stat.valid & ZIP_STAT_SIZE) && too_large(stat.size, stored)) return invalid(not_a_package);
  EntryFile entry{zip_fopen_index(archive, index, 0)};
  if (!entry.handle) return invalid(not_a_package);
  std::vector<char> buffer(1 << 16);
  std::uint64_t produced = 0;
  for (;;) {
    zip_int64_t got = zip_fread(entry.handle, buffer.data(), buffer.size());
    if (got < 0) return invalid(not_a_package);
    if (got == 0) break;
    produced += static_cast<std::uint64_t>(got);
    if (too_large(produced, stored)) return invalid(not_a_package);
    for (zip_int64_t written = 0; written < got;) {
      ssize_t put = ::write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return fail(errno_error(errno));
      written += put;
    }
  }
  return {};
}

Result<std::unique_ptr<backups::WorkingFile>> stage_working(const fs::path& folder, const fs::path& package) {
  auto unreadable = [&](int code) {
    return invalid("Couldn't read " + package.string() + ": " + errno_error(code).message());
  };
  if (package.string().find('\0') != std::string::npos) return unreadable(EINVAL);
  int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hang us
  if (fd < 0) return unreadable(errno);
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    int code = errno;
    ::close(fd);
    return unreadable(code);
  }
  ::zip_error_t error;
  zip_error_init(&error);
  // The source owns the file from here on.
  ::zip_source_t* source = zip_source_filep_create(file, 0, -1 /* to the end */, &error);
  if (!source) {
    std::fclose(file);
    zip_error_fini(&error);
    return unreadable(EIO);
  }
  Archive archive{zip_open_from_source(source, ZIP_RDONLY, &error)};
  zip_error_fini(&error);
  if (!archive.handle) {
    zip_source_free(source);
    return invalid(not_a_package);
  }
  auto index = find_copy_entry(archive.handle);
  if (!index) return invalid(not_a_package);

  auto staged = std::make_unique<backups::WorkingFile>(folder / std::string(staged_copy_name));
  backups::remove_database_files(staged->path());
  int out = ::open(staged->path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return fail(errno_error(errno));
  Status written = write_entry(archive.handle, *index, out);
  if (::close(out) != 0 && written) written = fail(errno_error(errno));
  if (!written) return fail(written.error());
  return staged;
}

Result<PackageInfo> describe_staged(const fs::path& folder, const fs::path& staged) {
  BEX_ASSIGN(auto name, backups::check(staged));
  PackageInfo info;
  info.name = name;
  {
    auto backup_not_package = [] {
      return invalid(
          "That file is a backup, not a package for an accountant. Ask your client to use \"Send to my accountant\".");
    };
    auto conn = db::Connection::open(backups::sqlite_path(staged), SQLITE_OPEN_READONLY);
    if (!conn) return backup_not_package();
    auto made_at =
        conn->query_optional_text("SELECT copy_made_at FROM company_info WHERE id = 1 AND copy_id IS NOT NULL");
    if (!made_at || !*made_at) return backup_not_package();
    info.made_at = **made_at;
    BEX_ASSIGN(info.last_entry_date, conn->query_optional_text("SELECT max(date) FROM journal_entries"));
  }
  BEX_ASSIGN(info.file, copy_file_name(info.name));
  fs::path target = folder / info.file;
  info.replaces = backups::exists_in_any_form(target);
  if (info.replaces) {
    BEX_ASSIGN(auto existing, db::open(backups::sqlite_path(target)));
    BEX_ASSIGN(auto copy, copy_info(existing));
    info.unsent_entries = copy ? copy->unsent_entries : 0;
  }
  return info;
}

}  // namespace

Json to_json(const PackageInfo& info) {
  Json out = Json::object();
  out["name"] = info.name;
  out["madeAt"] = info.made_at;
  out["lastEntryDate"] = info.last_entry_date ? Json(*info.last_entry_date) : Json(nullptr);
  out["file"] = info.file;
  out["replaces"] = info.replaces;
  out["unsentEntries"] = info.unsent_entries;
  return out;
}

Result<std::string> copy_file_name(std::string_view company_name) {
  std::string slug = companies::slugify(company_name);
  if (slug.empty()) return invalid("The company name in that package can't be used.");
  return slug + "-accountant-copy.sqlite";
}

Result<fs::path> stage_package(const fs::path& folder, const fs::path& package) {
  BEX_ASSIGN(auto staged, stage_working(folder, package));
  staged->keep();  // the caller's from now on
  return staged->path();
}

Result<PackageInfo> describe_package(const fs::path& folder, const fs::path& staged) {
  return describe_staged(folder, staged);
}

Result<PackageInfo> inspect_package(const fs::path& folder, const fs::path& package) {
  std::lock_guard lock(package_mutex);
  BEX_ASSIGN(auto staged, stage_working(folder, package));
  return describe_staged(folder, staged->path());
}

Result<companies::CompanyFile> open_package(const fs::path& folder, const fs::path& package) {
  std::lock_guard lock(package_mutex);
  BEX_ASSIGN(auto staged, stage_working(folder, package));
  BEX_ASSIGN(auto info, describe_staged(folder, staged->path()));
  fs::path target = folder / info.file;
  if (info.replaces) {
    BEX_TRY(backups::set_aside(folder, target));
  } else {
    // Companions without their file would be read as part of the new copy.
    companies::remove_with_companions(target);
  }
  std::error_code ec;
  fs::rename(staged->path(), target, ec);
  if (ec) return fail(Error::io(ec.message()));
  staged->keep();
  BEX_ASSIGN(auto conn, db::open(backups::sqlite_path(target)));
  conn.close();
  return companies::CompanyFile{info.file, info.name, true};
}

}  // namespace accountant
