#include "db/connection.hpp"

#include <cstdint>
#include <string>

#include "db/migrations.hpp"

namespace db {

namespace {

constexpr std::string_view newer_file_message =
    "This company file was created by a newer version of Bexlor Accounting. Please update the program.";

constexpr int busy_timeout_ms = 5000;

Result<Connection> open_configured(const std::filesystem::path& path) {
  // Each connection is used by one thread at a time (under the open-company lock or inside one
  // operation), so SQLite's own per-connection mutex is left out.
  constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  BEX_ASSIGN(Connection conn, Connection::open(path, flags));
  if (int rc = sqlite3_busy_timeout(conn.handle(), busy_timeout_ms); rc != SQLITE_OK) {
    return fail(Error::database(conn.handle()));
  }
  // journal_mode is the first statement that reads the file, so a file that is not a database
  // fails here, before anything is written to it.
  BEX_TRY(conn.exec("PRAGMA foreign_keys = ON"));
  BEX_TRY(conn.exec("PRAGMA journal_mode = WAL"));
  BEX_TRY(conn.exec("PRAGMA synchronous = FULL"));
  return conn;
}

Status run_script(Connection& conn, int number, std::string_view script) {
  BEX_ASSIGN(Transaction tx, Transaction::begin(conn));
  BEX_TRY(conn.exec(script));
  BEX_TRY(conn.exec("PRAGMA user_version = " + std::to_string(number)));
  return tx.commit();
}

}  // namespace

Status migrate(Connection& conn, int target) {
  BEX_ASSIGN(std::int64_t version, conn.query_int64("PRAGMA user_version"));
  // Taken as unsigned, a negative version counts as newer too.
  if (static_cast<std::uint64_t>(version) > static_cast<std::uint64_t>(schema_version)) {
    return invalid(newer_file_message);
  }
  auto scripts = migration_scripts();
  for (int number = static_cast<int>(version) + 1; number <= target && number <= schema_version; ++number) {
    BEX_TRY(run_script(conn, number, scripts[static_cast<std::size_t>(number - 1)]));
  }
  return {};
}

Result<Connection> open(const std::filesystem::path& path) {
  BEX_ASSIGN(Connection conn, open_configured(path));
  BEX_TRY(migrate(conn));
  return conn;
}

Result<Connection> open_at_version_for_tests(const std::filesystem::path& path, int version) {
  BEX_ASSIGN(Connection conn, open_configured(path));
  BEX_TRY(migrate(conn, version));
  return conn;
}

Result<bool> is_valid_date(Connection& conn, std::string_view text) {
  // date(x) alone echoes an impossible day such as 2023-02-29 back unchanged on some SQLite
  // versions; the '+0 days' modifier normalises it into the next month, so it no longer matches.
  BEX_ASSIGN(Statement stmt, conn.query("SELECT date(?1, '+0 days') IS ?1", text));
  BEX_ASSIGN(bool row, stmt.step());
  if (!row) return fail(Connection::no_rows());
  return stmt.boolean(0);
}

Status require_date(Connection& conn, std::string_view text) {
  BEX_ASSIGN(bool valid, is_valid_date(conn, text));
  if (!valid) return invalid("Enter a valid date (YYYY-MM-DD).");
  return {};
}

}  // namespace db
