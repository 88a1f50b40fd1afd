#include "backups/backup.hpp"

#include <system_error>

#include "backups/copy.hpp"
#include "backups/file_names.hpp"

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
Status write_checked(db::Connection& conn, const fs::path& partial, const fs::path& final_path) {
  BEX_TRY(write_copy(conn, partial));
  BEX_TRY(check(partial));
  std::error_code ec;
  fs::rename(partial, final_path, ec);
  if (ec) return fail(Error::io(ec.message()));
  return {};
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
  fs::path partial = folder / (file_name + ".partial");
  fs::remove(partial, ec);

  if (auto written = write_checked(conn, partial, final_path); !written) {
    fs::remove(partial, ec);
    return fail(written.error());
  }

  auto size = fs::file_size(final_path, ec);
  if (ec) return fail(Error::io(ec.message()));
  std::string folder_text = folder.string();
  BEX_TRY(conn.execute("INSERT INTO backups (file_name, folder, size_bytes) VALUES (?1, ?2, ?3)", file_name,
                       folder_text, static_cast<std::int64_t>(size)));
  BEX_ASSIGN(auto made_at, conn.query_optional_text("SELECT made_at FROM backups WHERE id = last_insert_rowid()"));
  if (!made_at) return fail(db::Connection::no_rows());
  return Backup{*made_at, file_name, folder_text, static_cast<std::int64_t>(size)};
}

}  // namespace backups
