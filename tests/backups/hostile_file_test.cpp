// Crafted and damaged files chosen as backups: each is refused before anything of its own runs,
// and the companies folder stays as it was.
#include <sys/stat.h>

#include <chrono>
#include <regex>

#include "backups/copy.hpp"
#include "backups/restore.hpp"
#include "companies/host.hpp"
#include "db/migrations.hpp"

using namespace company_tests;

namespace {

const std::string not_a_backup = "That file isn't a Bexlor Accounting backup, or it's damaged.";

// A company with two entries, its backup, and the company file's rows.
struct Books {
  Host host;
  fs::path backup;
  std::map<std::string, std::vector<std::string>> company_rows;
  Books() {
    host.ok("open_company", {{"file", host.create("Maple Bakery")}});
    host.state.with_conn([](db::Connection& conn) -> Status {
      post_entry(conn, "2026-03-01", 12345);
      post_entry(conn, "2026-03-02", 678);
      return {};
    });
    auto made = host.ok("back_up_company");
    backup = fs::path(made["folder"].get<std::string>()) / made["fileName"].get<std::string>();
    host.ok("close_company");
    company_rows = rows(host.companies() / "maple-bakery.sqlite");
  }
  static std::map<std::string, std::vector<std::string>> rows(const fs::path& file) {
    auto conn = plain(file);
    return all_rows(conn);
  }
  // A copy of the backup changed by the given statements.
  fs::path crafted(const std::string& name, const std::string& sql) const {
    auto path = host.temp / (name + ".bexlorbackup");
    fs::copy_file(backup, path);
    auto conn = plain(path);
    EXPECT_TRUE(conn.exec(sql)) << name;
    return path;
  }
};

// Whether the file's trigger or view left its mark: the website of the company row.
bool marked(const fs::path& file) {
  auto conn = plain(file);
  auto stmt = conn.prepare("SELECT count(*) FROM sqlite_master WHERE name = 'real_info'");
  std::string table = stmt && *stmt->step() && stmt->int64(0) > 0 ? "real_info" : "company_info";
  auto website = conn.query_optional_text("SELECT website FROM " + table + " WHERE id = 1");
  return website && *website == std::optional<std::string>("fired");
}

constexpr const char* endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";

}  // namespace

TEST(HostileBackup, EveryCraftedFileIsRefusedAtOnceAndNothingOfItRuns) {
  Books books;
  auto& host = books.host;
  struct Case {
    std::string name;
    std::string sql;
  };
  const std::vector<Case> cases = {
      {"cent-trigger",
       "CREATE TRIGGER add_a_cent AFTER INSERT ON journal_lines WHEN NEW.debit_cents > 0 BEGIN "
       "UPDATE journal_lines SET debit_cents = debit_cents + 1 WHERE id = NEW.id; "
       "UPDATE company_info SET website = 'fired'; END"},
      {"view-as-company-info", "ALTER TABLE company_info RENAME TO real_info; CREATE VIEW company_info AS " +
                                   std::string(endless) + "SELECT 1 AS id, 'Maple Bakery' AS name FROM r WHERE n < 0"},
      {"endless-view", "DROP VIEW effective_pay_runs; CREATE VIEW effective_pay_runs AS " + std::string(endless) +
                           "SELECT n AS id FROM r"},
      {"table-for-a-view", "DROP VIEW effective_bills; CREATE TABLE effective_bills (id INTEGER PRIMARY KEY)"},
      {"extra-table", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"},
      {"extra-column", "ALTER TABLE accounts ADD COLUMN colour TEXT"},
      {"extra-index", "CREATE INDEX accounts_by_name ON accounts (name)"},
      {"missing-index", "DROP INDEX journal_lines_account"},
      {"full-schema-at-version-0", "PRAGMA user_version = 0"},
  };
  std::vector<fs::path> files;
  for (const auto& c : cases) files.push_back(books.crafted(c.name, c.sql));
  {
    // Migration 31 updates every pay-stub line: the trigger would have run inside it.
    files.push_back(host.temp / "version-30-with-trigger.bexlorbackup");
    auto conn = db::open_at_version_for_tests(files.back(), 30);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(
        conn->exec("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery'); "
                   "CREATE TRIGGER on_upgrade AFTER UPDATE ON pay_stub_lines BEGIN "
                   "UPDATE company_info SET website = 'fired'; END; PRAGMA journal_mode = DELETE"));
  }
  {
    files.push_back(host.temp / "two-tables.bexlorbackup");
    auto conn = plain(files.back());
    ASSERT_TRUE(
        conn.exec("CREATE TABLE company_info (id INTEGER PRIMARY KEY, name TEXT NOT NULL, website TEXT); "
                  "CREATE TABLE journal_entries (id INTEGER PRIMARY KEY, date TEXT); "
                  "INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery'); PRAGMA user_version = 31"));
  }
  auto before = folder_names(host.companies());
  for (const auto& file : files) {
    for (const char* command : {"inspect_backup", "restore_backup"}) {
      auto started = std::chrono::steady_clock::now();
      EXPECT_EQ(host.error(command, {{"path", file.string()}}), not_a_backup) << file.filename() << " " << command;
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
          << file.filename() << " " << command;
    }
    EXPECT_FALSE(marked(file)) << file.filename();
  }
  EXPECT_EQ(folder_names(host.companies()), before);
  EXPECT_EQ(Books::rows(host.companies() / "maple-bakery.sqlite"), books.company_rows);
}

TEST(HostileBackup, FilesOfEveryVersionAndOfTheEarlierScriptsAreTrusted) {
  testing_support::TempDir dir;
  {
    // One file taken up a script at a time, checked at each version.
    auto versioned = dir / "versioned.sqlite";
    auto conn = db::open_at_version_for_tests(versioned, 1);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(
        conn->exec("PRAGMA synchronous = OFF; INSERT INTO company_info (id, name) VALUES (1, 'Version Books')"));
    for (int version = 1; version <= db::schema_version; ++version) {
      ASSERT_TRUE(db::migrate(*conn, version));
      auto name = backups::check(versioned);
      EXPECT_TRUE(name) << version << ": " << name.error().message();
    }
  }

  // The scripts as they were before the date checks and the text keys were mended.
  auto path = dir / "earlier-scripts.sqlite";
  {
    auto conn = plain(path);
    std::regex date_check(R"((\w+) IS date\(\1, '\+0 days'\))");
    auto scripts = db::migration_scripts();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      std::string script = std::regex_replace(std::string(scripts[i]), date_check, "$1 = date($1)");
      script = std::regex_replace(script, std::regex("NOT NULL PRIMARY KEY"), "PRIMARY KEY");
      ASSERT_TRUE(conn.exec("BEGIN; " + script + "; PRAGMA user_version = " + std::to_string(i + 1) + "; COMMIT"))
          << "script " << i + 1;
    }
    auto sql = conn.query_optional_text("SELECT sql FROM sqlite_master WHERE name = 'company_modules'");
    ASSERT_TRUE(sql && *sql && sql->value().find("key TEXT PRIMARY KEY") != std::string::npos);
    ASSERT_TRUE(conn.exec("INSERT INTO company_info (id, name) VALUES (1, 'Earlier Books')"));
  }
  EXPECT_EQ(*backups::check(path), "Earlier Books");
  Host host;
  EXPECT_EQ(host.ok("restore_backup", {{"path", path.string()}})["file"], "earlier-books.sqlite");
  host.ok("open_company", {{"file", "earlier-books.sqlite"}});
}

TEST(HostileBackup, HeaderAndSizeAreCheckedBeforeAnythingIsCopied) {
  Books books;
  auto& host = books.host;
  auto before = folder_names(host.companies());
  // A sound backup made a gibibyte long by a hole at its end.
  auto sparse = host.temp / "sparse.bexlorbackup";
  fs::copy_file(books.backup, sparse);
  fs::resize_file(sparse, std::uintmax_t(1) << 30);
  // One that has lost its last page.
  auto cut = host.temp / "cut.bexlorbackup";
  fs::copy_file(books.backup, cut);
  fs::resize_file(cut, fs::file_size(cut) - 4096);
  // A header of another page size than the file has.
  auto odd = host.temp / "odd-page.bexlorbackup";
  fs::copy_file(books.backup, odd);
  {
    std::string bytes = testing_support::read_file(odd);
    bytes[16] = 0x02;  // 512-byte pages, against a page count made for 4096
    bytes[17] = 0x00;
    testing_support::write_file(odd, bytes);
  }
  // A named pipe, which a plain open would wait on for ever.
  auto fifo = host.temp / "pipe.bexlorbackup";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& file : {sparse, cut, odd, fifo}) {
    for (const char* command : {"inspect_backup", "restore_backup"}) {
      auto started = std::chrono::steady_clock::now();
      EXPECT_EQ(host.error(command, {{"path", file.string()}}), not_a_backup) << file.filename();
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << file.filename();
      EXPECT_EQ(folder_names(host.companies()), before);
    }
  }
  EXPECT_EQ(Books::rows(host.companies() / "maple-bakery.sqlite"), books.company_rows);
}

TEST(TimeLimit, EndsAStatementThatRunsTooLong) {
  auto conn = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn);
  auto started = std::chrono::steady_clock::now();
  {
    db::TimeLimit limit(*conn, std::chrono::milliseconds(200));
    auto counted = conn->query_int64(std::string(endless) + "SELECT count(*) FROM r");
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.error().database_code(), SQLITE_INTERRUPT);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // Once the limit is gone, statements run to their end again.
  EXPECT_EQ(*conn->query_int64(std::string(endless) + "SELECT count(*) FROM (SELECT n FROM r LIMIT 300000)"), 300000);
}
