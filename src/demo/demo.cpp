/*
 * Builds the demo company's database file and tells whether an open company file is one. Both ways
 * of creating it take build_mutex and then run build, which clears the old files, has fill write a
 * complete database under the working name, and renames that to the final name. fill closes and
 * syncs the file before it returns, so the rename only ever publishes finished contents.
 */
#include "demo/demo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <mutex>
#include <system_error>

#include "backups/copy.hpp"
#include "backups/leftovers.hpp"
#include "db/connection.hpp"
#include "demo/seed.hpp"
#include "files/replace_file.hpp"
#include "modules/modules.hpp"

namespace demo {
namespace fs = std::filesystem;

namespace {

std::mutex build_mutex;

Status sync_path(const fs::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail(files::os_error(errno));
  int rc = ::fsync(fd);
  // close may overwrite errno, so the fsync error is kept first.
  int saved = errno;
  ::close(fd);
  if (rc != 0) return fail(files::os_error(saved));
  return {};
}

Status fill(const fs::path& path) {
  BEX_ASSIGN(auto conn, db::open(backups::sqlite_path(path)));
  BEX_TRY(
      conn.execute("INSERT INTO company_info (id, name, legal_name, address_line1, city, province, postal_code, "
                   "phone, email, fiscal_year_start_month) VALUES (1, ?1, 'Harbourview Outfitters Ltd.', '" +
                       std::string(street_number) + " " + std::string(street_name) +
                       " Street', 'Halifax', 'NS', 'B3J 9Z9', '902-555-0142', "
                       "'shop@harbourview-outfitters.example', 1)",
                   company_name));
  BEX_TRY(modules::set_enabled(conn, {"sales_tax", "purchases", "sales", "inventory", "payroll"}));
  BEX_TRY(seed(conn));
  // Relies on the row with id 1 inserted above; is_demo reads the same row.
  BEX_TRY(conn.execute("UPDATE company_info SET is_demo = 1 WHERE id = 1"));
  // Folds the write-ahead log into the file, so the rename below carries every page of it.
  BEX_TRY(conn.exec("PRAGMA journal_mode = DELETE"));
  conn.close();
  return sync_path(path, O_RDONLY);
}

Result<companies::CompanyFile> build(const fs::path& folder) {
  fs::path target = fs::absolute(folder / file_name);
  fs::path building = fs::absolute(folder / build_name);
  // What an interrupted build left, and the old demo with its side files, go first: a stale
  // -wal or -journal beside the new file would be read as part of it.
  backups::remove_database_files(building);
  backups::remove_database_files(target);
  auto built = fill(building);
  if (built) {
    std::error_code ec;
    // Both names are in one folder, so this is a rename within one directory and not a copy.
    fs::rename(building, target, ec);
    if (ec) built = fail(Error::io(ec.message()));
  }
  if (!built) {
    backups::remove_database_files(building);
    backups::remove_database_files(target);
    return fail(built.error());
  }
  (void)sync_path(fs::absolute(folder), O_RDONLY | O_DIRECTORY);
  return companies::CompanyFile{std::string(file_name), std::string(company_name), false};
}

}  // namespace

Result<companies::CompanyFile> create(const fs::path& folder) {
  std::lock_guard lock(build_mutex);
  return build(folder);
}

Status create_if_missing(const fs::path& folder) {
  std::lock_guard lock(build_mutex);
  std::error_code ec;
  // With ec passed, a missing file gives false instead of an exception.
  if (fs::is_regular_file(folder / file_name, ec)) return {};
  // Calls build, not create: the lock is already held, and std::mutex can't be locked twice by one
  // thread.
  BEX_TRY(build(folder));
  return {};
}

Result<bool> is_demo(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT is_demo FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  // Column 0 is read only when step found a row.
  return row && stmt.int64(0) == 1;
}

}  // namespace demo
