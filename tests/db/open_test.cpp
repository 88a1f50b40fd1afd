#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "schema_helpers.hpp"
#include "support/temp_dir.hpp"

using schema_test::column_texts;
using schema_test::int_of;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

constexpr const char* newer_file_message =
    "This company file was created by a newer version of Bexlor Accounting. Please update the program.";

// The schema as SQLite records it, one text per object.
std::vector<std::string> schema_of(db::Connection& conn) {
  return column_texts(conn,
                      "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') "
                      "FROM sqlite_master ORDER BY type, name");
}

db::Connection raw_connection(const std::filesystem::path& path) {
  auto conn = db::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn);
  return std::move(*conn);
}

db::Connection at_version(const std::filesystem::path& path, int version) {
  auto conn = db::open_at_version_for_tests(path, version);
  EXPECT_TRUE(conn) << conn.error().message();
  EXPECT_EQ(int_of(*conn, "PRAGMA user_version"), version);
  return std::move(*conn);
}

TEST(OpenCompanyFile, RefusesANewerOrNegativeVersionAndLeavesTheFileAlone) {
  for (int version : {32, 1000, -1}) {
    TempDir dir;
    auto path = dir / "books.sqlite";
    { at_version(path, 31); }
    {
      auto raw = raw_connection(path);
      ASSERT_TRUE(raw.exec("PRAGMA user_version = " + std::to_string(version)));
    }
    auto before = read_file(path);

    auto opened = db::open(path);
    ASSERT_FALSE(opened) << version;
    EXPECT_EQ(opened.error().kind(), Error::Kind::Invalid);
    EXPECT_EQ(opened.error().message(), newer_file_message);
    EXPECT_EQ(read_file(path), before) << version;
  }
}

TEST(OpenCompanyFile, ATextFileFailsAsNotADatabaseAndIsNotChanged) {
  TempDir dir;
  auto path = dir / "notes.sqlite";
  const std::string text = "Shopping list\nmilk\neggs\n";
  write_file(path, text);

  auto opened = db::open(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), Error::Kind::Database);
  EXPECT_EQ(opened.error().message(), "file is not a database");
  EXPECT_EQ(read_file(path), text);
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.sqlite-wal"));
}

TEST(OpenCompanyFile, AMissingFolderIsADatabaseFailure) {
  TempDir dir;
  auto opened = db::open(dir / "no-such-folder" / "books.sqlite");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), Error::Kind::Database);
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(OpenCompanyFile, ScriptSixChangesNothingButTheVersion) {
  TempDir dir;
  auto path = dir / "books.sqlite";
  std::vector<std::string> at_five;
  {
    auto conn = at_version(path, 5);
    at_five = schema_of(conn);
  }
  {
    auto conn = at_version(path, 6);
    EXPECT_EQ(schema_of(conn), at_five);
  }
  auto opened = db::open(path);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(int_of(*opened, "PRAGMA user_version"), 31);
}

TEST(OpenCompanyFile, EachMissingScriptCommitsOnItsOwn) {
  TempDir dir;
  auto conn = at_version(dir / "books.sqlite", 20);
  int commits = 0;
  sqlite3_commit_hook(
      conn.handle(),
      [](void* count) {
        ++*static_cast<int*>(count);
        return 0;
      },
      &commits);
  ASSERT_TRUE(db::migrate(conn));
  sqlite3_commit_hook(conn.handle(), nullptr, nullptr);
  EXPECT_EQ(commits, 11);  // scripts 21 to 31
  EXPECT_EQ(int_of(conn, "PRAGMA user_version"), 31);
  EXPECT_FALSE(conn.in_transaction());
}

TEST(OpenCompanyFile, AFailingScriptLeavesTheVersionBeforeItAndTheNextOpenResumes) {
  TempDir dir;
  auto path = dir / "books.sqlite";
  {
    auto conn = at_version(path, 10);
    // Script 11 creates customers and invoices before it reaches invoice_settings.
    ASSERT_TRUE(conn.exec("CREATE TABLE invoice_settings (x)"));
  }
  auto failed = db::open(path);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), Error::Kind::Database);
  EXPECT_EQ(failed.error().message(), "table invoice_settings already exists");
  {
    auto conn = raw_connection(path);
    EXPECT_EQ(int_of(conn, "PRAGMA user_version"), 10);
    EXPECT_EQ(int_of(conn, "SELECT count(*) FROM sqlite_master WHERE name IN ('customers', 'invoices')"), 0);
    EXPECT_EQ(int_of(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'backups'"), 1);
    ASSERT_TRUE(conn.exec("DROP TABLE invoice_settings"));
  }
  auto resumed = db::open(path);
  ASSERT_TRUE(resumed) << resumed.error().message();
  EXPECT_EQ(int_of(*resumed, "PRAGMA user_version"), 31);
  EXPECT_EQ(int_of(*resumed, "SELECT count(*) FROM invoice_settings"), 1);
}

TEST(OpenCompanyFile, AConstraintViolationIsADatabaseErrorAndNothingIsHalfWritten) {
  TempDir dir;
  auto opened = db::open(dir / "books.sqlite");
  ASSERT_TRUE(opened) << opened.error().message();
  auto& conn = *opened;
  auto posted = db::in_transaction(conn, [](db::Connection& c) -> Result<std::int64_t> {
    BEX_TRY(c.execute("INSERT INTO journal_entries (date, memo) VALUES ('2024-05-01', 'Rent')"));
    auto entry = c.last_insert_rowid();
    BEX_TRY(c.execute("INSERT INTO journal_lines (entry_id, account_id, debit_cents) VALUES (?1, 37, 150000)", entry));
    // Both a debit and a credit on one line.
    BEX_TRY(
        c.execute("INSERT INTO journal_lines (entry_id, account_id, debit_cents, credit_cents) "
                  "VALUES (?1, 2, 150000, 150000)",
                  entry));
    return entry;
  });
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error().kind(), Error::Kind::Database);
  EXPECT_EQ(posted.error().database_code(), SQLITE_CONSTRAINT_CHECK);
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM journal_entries"), 0);
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM journal_lines"), 0);
}

}  // namespace

TEST(OpenCompanyFile, EveryConnectionIsDefensiveAndTrustsNoSchema) {
  TempDir dir;
  auto raw = raw_connection(dir.path() / "raw.sqlite");
  auto opened = db::open(dir.path() / "company.sqlite");
  ASSERT_TRUE(opened);
  for (db::Connection* conn : {&raw, &*opened}) {
    int defensive = -1;
    sqlite3_db_config(conn->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ(int_of(*conn, "PRAGMA trusted_schema"), 0);
    // The schema table can't be written behind SQLite's back.
    ASSERT_TRUE(conn->exec("PRAGMA writable_schema = ON"));
    EXPECT_FALSE(conn->exec("UPDATE sqlite_master SET sql = sql"));
  }
}
