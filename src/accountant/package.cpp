#include "accountant/package.hpp"

#include <zip.h>

#include <list>
#include <system_error>

#include "accountant/copy_base.hpp"
#include "accountant/package_csv.hpp"
#include "accountant/product_site.hpp"
#include "backups/copy.hpp"
#include "backups/leftovers.hpp"
#include "reports/fiscal.hpp"
#include "reports/general_ledger.hpp"
#include "reports/trial_balance.hpp"
#include "text/unicode.hpp"

namespace accountant {
namespace fs = std::filesystem;

Error zip_error(const ::zip_error& error) {
  return Error::invalid("Couldn't write the zip file: " +
                        std::string(zip_error_strerror(const_cast<::zip_error*>(&error))));
}

Result<std::string> books_id(db::Connection& conn) {
  BEX_TRY(
      conn.execute("UPDATE company_info SET books_id = lower(hex(randomblob(16))) WHERE id = 1 AND books_id IS NULL"));
  BEX_ASSIGN(auto id, conn.query_optional_text("SELECT books_id FROM company_info WHERE id = 1"));
  if (!id) return fail(db::Connection::no_rows());
  return *id;
}

std::string copy_entry_name(std::string_view company_name) {
  std::string kept;
  for (char c : company_name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) continue;
    kept += c;
  }
  // A leading dot hides the file, and ".." climbs out of the folder.
  std::string name = text::trim_white_space(kept);
  while (!name.empty() && name.front() == '.') name = text::trim_white_space(name.substr(1));
  if (name.empty()) name = "Books";
  return name + "." + std::string(copy_extension);
}

std::string read_me(std::string_view company_name) {
  const std::string crlf = "\r\n";
  return "Books from " + std::string(company_name) + ", made with Bexlor Accounting." + crlf + crlf +
         "The CSV files open in Excel: a trial balance and general ledger for this fiscal year so far, and for last "
         "fiscal year." +
         crlf + crlf + "To look through the books themselves, install Bexlor Accounting from" + crlf +
         std::string(product_site) + ", then choose \"Open a client's books\" and pick this zip file." + crlf +
         "You can add journal entries and accounts in your copy, then click \"Send changes to client\" to make a file "
         "your client brings in." +
         crlf;
}

namespace {

// The copy's identity and what the accountant has no use for, on a connection of its own.
Status stamp_copy(const fs::path& copy_path) {
  BEX_ASSIGN(auto copy, db::Connection::open(backups::sqlite_path(copy_path), SQLITE_OPEN_READWRITE));
  BEX_TRY(copy.exec(
      "UPDATE company_info SET copy_id = lower(hex(randomblob(16))), copy_made_at = datetime('now', 'localtime'), "
      "copy_base_entry_id = (SELECT COALESCE(max(id), 0) FROM journal_entries), "
      "copy_base_account_id = (SELECT COALESCE(max(id), 0) FROM accounts), setup_done = 1 WHERE id = 1;\n"
      "UPDATE invoice_settings SET stripe_key = NULL;\n"
      "DELETE FROM backups;"));
  copy.close();
  return {};
}

// Entries keep the earliest time the format holds, so two packages of the same books differ
// only where the books do.
constexpr zip_uint16_t dos_time_midnight = 0;
constexpr zip_uint16_t dos_date_1980_01_01 = (0 << 9) | (1 << 5) | 1;

class ArchiveWriter {
public:
  static Result<ArchiveWriter> create(const fs::path& path) {
    int code = 0;
    ::zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
      ::zip_error_t error;
      zip_error_init_with_code(&error, code);
      Error failure = zip_error(error);
      zip_error_fini(&error);
      return fail(failure);
    }
    return ArchiveWriter(archive);
  }
  ArchiveWriter(ArchiveWriter&& other) noexcept
      : archive_(std::exchange(other.archive_, nullptr)), held_(std::move(other.held_)) {}
  ArchiveWriter(const ArchiveWriter&) = delete;
  ~ArchiveWriter() {
    if (archive_) zip_discard(archive_);
  }

  // The file is read while the archive is finished, a block at a time: never held whole.
  Status add_file(const std::string& name, const fs::path& source) {
    ::zip_source_t* data = zip_source_file(archive_, source.c_str(), 0, -1 /* to the end */);
    if (!data) return fail(zip_error(*zip_get_error(archive_)));
    return add(name, data);
  }

  Status add_bytes(const std::string& name, std::string bytes) {
    const std::string& kept = held_.emplace_back(std::move(bytes));
    ::zip_source_t* data = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!data) return fail(zip_error(*zip_get_error(archive_)));
    return add(name, data);
  }

  // Writes every entry and the central directory.
  Status finish() {
    if (zip_close(archive_) != 0) return fail(zip_error(*zip_get_error(archive_)));
    archive_ = nullptr;
    held_.clear();
    return {};
  }

private:
  explicit ArchiveWriter(::zip_t* archive) : archive_(archive) {}

  Status add(const std::string& name, ::zip_source_t* data) {
    zip_int64_t index = zip_file_add(archive_, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(data);
      return fail(zip_error(*zip_get_error(archive_)));
    }
    auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_dostime(archive_, at, dos_time_midnight, dos_date_1980_01_01, 0) != 0)
      return fail(zip_error(*zip_get_error(archive_)));
    return {};
  }

  ::zip_t* archive_;
  std::list<std::string> held_;  // the bytes of entries until the archive is finished
};

}  // namespace

Status write_package(db::Connection& conn, const fs::path& archive_path, const fs::path& copy_path) {
  BEX_TRY(backups::write_copy(conn, copy_path));
  BEX_TRY(stamp_copy(copy_path));
  BEX_ASSIGN(auto company_name, backups::check(copy_path));
  BEX_ASSIGN(auto today, conn.query_optional_text("SELECT date('now', 'localtime')"));
  if (!today) return fail(db::Connection::no_rows());
  BEX_ASSIGN(auto this_year, reports::trial_balance(conn, *today));
  BEX_ASSIGN(auto last_year_end, reports::day_before(conn, this_year.fiscal_year_start));
  BEX_ASSIGN(auto last_year, reports::trial_balance(conn, last_year_end));

  BEX_ASSIGN(auto archive, ArchiveWriter::create(archive_path));
  BEX_TRY(archive.add_file(copy_entry_name(company_name), copy_path));
  {
    BEX_ASSIGN(auto bytes, trial_balance_csv(this_year));
    BEX_TRY(archive.add_bytes("Trial Balance " + *today + ".csv", std::move(bytes)));
  }
  {
    BEX_ASSIGN(auto ledger, reports::general_ledger(conn, this_year.fiscal_year_start, *today, std::nullopt));
    BEX_ASSIGN(auto bytes, ledger_csv(ledger));
    BEX_TRY(archive.add_bytes("General Ledger " + this_year.fiscal_year_start + " to " + *today + ".csv",
                              std::move(bytes)));
  }
  {
    BEX_ASSIGN(auto bytes, trial_balance_csv(last_year));
    BEX_TRY(archive.add_bytes("Trial Balance " + last_year_end + ".csv", std::move(bytes)));
  }
  {
    BEX_ASSIGN(auto ledger, reports::general_ledger(conn, last_year.fiscal_year_start, last_year_end, std::nullopt));
    BEX_ASSIGN(auto bytes, ledger_csv(ledger));
    BEX_TRY(archive.add_bytes("General Ledger " + last_year.fiscal_year_start + " to " + last_year_end + ".csv",
                              std::move(bytes)));
  }
  BEX_TRY(archive.add_bytes("Read me.txt", read_me(company_name)));
  return archive.finish();
}

Status make_package(db::Connection& conn, const fs::path& destination) {
  BEX_ASSIGN(bool in_copy, is_copy(conn));
  if (in_copy) return invalid("Sending books to an accountant isn't available in an accountant's copy.");
  // A NUL would end the name early at the system call, writing another file than the one named.
  if (destination.string().find('\0') != std::string::npos)
    return fail(Error::io(std::make_error_code(std::errc::invalid_argument).message()));
  BEX_TRY(books_id(conn));
  fs::path archive_path(destination.string() + ".partial");
  fs::path copy_path(destination.string() + ".books.partial");
  std::error_code ec;
  fs::remove(archive_path, ec);
  backups::remove_database_files(copy_path);

  Status written = write_package(conn, archive_path, copy_path);
  if (written) {
    fs::rename(archive_path, destination, ec);
    if (ec) written = fail(Error::io(ec.message()));
  }
  backups::remove_database_files(copy_path);
  if (!written) fs::remove(archive_path, ec);
  return written;
}

}  // namespace accountant
