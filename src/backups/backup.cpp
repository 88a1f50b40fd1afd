#include "backups/backup.hpp"

#include <system_error>

#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "backups/leftovers.hpp"

namespace backups {
namespace fs = std::filesystem;

Json to_json(const Backup& backup) {
  Json out = Json::object();
  out["madeAt"] = backup.made_at;
  out["fileName"] = backup.file_name;
  out["folder"] = backup.folder;
  out["sizeBytes"] = backup.size_bytes;
  return out;
}

namespace {

// Copy, check and rename; on any failure the temporary file goes and the error is the answer.
Status write_checked(db::Connection& conn, const fs::path& final_path) {
  WorkingFile partial(fs::path(final_path.string() + ".partial"));
  remove_database_files(partial.path());
  BEX_TRY(write_copy(conn, partial.path()));
  BEX_TRY(check(partial.path()));
  std::error_code ec;
  fs::rename(partial.path(), final_path, ec);
  if (ec) return fail(Error::io(ec.message()));
  partial.keep();
  return {};
}

// Sizes and records the finished backup.
Result<Backup> record(db::Connection& conn, const fs::path& folder, const std::string& file_name) {
  std::error_code ec;
  auto size = fs::file_size(folder / file_name, ec);
  if (ec) return fail(Error::io(ec.message()));
  std::string folder_text = folder.string();
  // The row and its read-back stand or fall together, as the file does with them.
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<Backup> {
    BEX_TRY(c.execute("INSERT INTO backups (file_name, folder, size_bytes) VALUES (?1, ?2, ?3)", file_name, folder_text,
                      static_cast<std::int64_t>(size)));
    BEX_ASSIGN(auto made_at, c.query_optional_text("SELECT made_at FROM backups WHERE id = last_insert_rowid()"));
    if (!made_at) return fail(db::Connection::no_rows());
    return Backup{*made_at, file_name, folder_text, static_cast<std::int64_t>(size)};
  });
}

}  // namespace

Result<Backup> create(db::Connection& conn, std::string_view company_file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return invalid("Couldn't use the backup folder " + folder.string() + ": " + ec.message());

  std::string stem = stem_of(company_file);
  BEX_ASSIGN(auto stamp, local_stamp(conn));
  std::string file_name = free_name(folder, stem, stamp, backup_extension);
  fs::path final_path = folder / file_name;
  BEX_TRY(write_checked(conn, final_path));
  auto made = record(conn, folder, file_name);
  // A backup that isn't in the history is not one the user was told about.
  if (!made) remove_database_files(final_path);
  return made;
}

}  // namespace backups
