#include "backups/backup.hpp"
#include "backups/copy.hpp"
#include "backups/file_names.hpp"
#include "companies/company_files.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

const std::string not_a_backup = "That file isn't a Bexlor Accounting backup, or it's damaged.";
const std::string newer =
    "This backup was made by a newer version of Bexlor Accounting. Update the program, then restore it.";

struct OpenBooks {
  Host host;
  std::string file;
  explicit OpenBooks(const std::string& name = "Maple Bakery") {
    file = host.create(name);
    host.ok("open_company", {{"file", file}});
    host.state.with_conn([](db::Connection& conn) -> Status {
      post_entry(conn, "2026-03-01", 12345);
      post_entry(conn, "2026-03-02", 678);
      return {};
    });
  }
  fs::path backup_folder() const { return host.documents / "Bexlor Accounting Backups"; }
};

// The local time of a UTC stamp, in the form of the backup names.
std::string local_name_stamp(db::Connection& conn, const std::string& utc) {
  return conn.query_optional_text("SELECT strftime('%Y-%m-%d %H%M', ?1, 'localtime')", utc)->value_or("");
}

}  // namespace

TEST(BackupCheck, RefusesWhatIsNotASoundCompanyFileOfAKnownVersion) {
  testing_support::TempDir dir;
  testing_support::write_file(dir / "notes.txt", "Dear diary");
  plain(dir / "empty.sqlite").close();
  {
    auto conn = plain(dir / "other.sqlite");
    ASSERT_TRUE(conn.exec("CREATE TABLE things (x)"));
  }
  ASSERT_TRUE(companies::create(dir.path(), "Older", 1, {}));
  for (const char* name : {"newer.sqlite", "negative.sqlite"}) fs::copy_file(dir / "older.sqlite", dir / name);
  plain(dir / "newer.sqlite").exec("PRAGMA user_version = 32");
  plain(dir / "negative.sqlite").exec("PRAGMA user_version = -1");
  {
    // A file as an older program left it.
    auto old = db::open_at_version_for_tests(dir / "v12.sqlite", 12);
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->exec("INSERT INTO company_info (id, name) VALUES (1, 'Twelve')"));
  }
  for (const char* name : {"notes.txt", "empty.sqlite", "other.sqlite", "missing.sqlite"})
    EXPECT_EQ(backups::check(dir / name).error().message(), not_a_backup) << name;
  EXPECT_EQ(backups::check(dir / "newer.sqlite").error().message(), newer);
  EXPECT_EQ(backups::check(dir / "negative.sqlite").error().message(), newer);
  EXPECT_EQ(*backups::check(dir / "older.sqlite"), "Older");
  EXPECT_EQ(*backups::check(dir / "v12.sqlite"), "Twelve");
  EXPECT_EQ(testing_support::read_file(dir / "notes.txt"), "Dear diary");
}

TEST(BackupCopy, IsASelfContainedCheckedFileWithEveryRowAsCommitted) {
  OpenBooks books;
  auto before = books.host.state.with_conn(
      [](db::Connection& conn) -> Result<decltype(all_rows(conn))> { return all_rows(conn); });
  auto made = books.host.ok("back_up_company");
  std::vector<std::string> keys;
  for (const auto& [key, value] : made.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"madeAt", "fileName", "folder", "sizeBytes"}));
  EXPECT_EQ(made["folder"], books.backup_folder().string());

  fs::path file = books.backup_folder() / made["fileName"].get<std::string>();
  EXPECT_EQ(made["sizeBytes"], fs::file_size(file));
  EXPECT_EQ(folder_names(books.backup_folder()), std::vector<std::string>{made["fileName"].get<std::string>()});
  auto copy = plain(file);
  EXPECT_EQ(*copy.query_optional_text("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(*copy.query_optional_text("PRAGMA quick_check"), "ok");
  EXPECT_EQ(*copy.query_int64("PRAGMA user_version"), 31);
  EXPECT_EQ(*copy.query_int64("SELECT count(*) FROM backups"), 0);
  EXPECT_EQ(all_rows(copy), *before);
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));

  // The name is in local time, madeAt in UTC: St. John's is hours and a half behind.
  auto name = made["fileName"].get<std::string>();
  auto made_at = made["madeAt"].get<std::string>();
  EXPECT_EQ(name, "maple-bakery " + local_name_stamp(copy, made_at) + ".bexlorbackup");
  EXPECT_NE(made_at.substr(11, 2) + made_at.substr(14, 2), name.substr(24, 4));
  auto rows =
      books.host.state.with_conn([](db::Connection& conn) { return conn.query_int64("SELECT count(*) FROM backups"); });
  EXPECT_EQ(*rows, 1);
}

TEST(BackupCopy, BackupsWithinOneMinuteAreNumbered) {
  testing_support::TempDir dir;
  ASSERT_TRUE(companies::create(dir.path(), "Maple", 1, {}));
  auto conn = db::open(dir / "maple.sqlite");
  ASSERT_TRUE(conn);
  fs::path folder = dir / "backups";
  // Retried when the minute turns between the backups.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
      auto made = backups::create(*conn, "maple.sqlite", folder);
      ASSERT_TRUE(made) << made.error().message();
      names.push_back(made->file_name);
    }
    std::string base = names[0].substr(0, names[0].size() - std::string(".bexlorbackup").size());
    if (names[2].rfind(base, 0) != 0 || names[2].size() != names[0].size() + 4) continue;
    EXPECT_EQ(names[1], base + " (2).bexlorbackup");
    EXPECT_EQ(names[2], base + " (3).bexlorbackup");
    return;
  }
  ADD_FAILURE() << "the minute kept turning";
}

TEST(BackupCopy, NumberedNamesSkipEverythingThatExists) {
  testing_support::TempDir dir;
  EXPECT_EQ(backups::free_name(dir.path(), "maple", "2026-03-14 0930", "bexlorbackup"),
            "maple 2026-03-14 0930.bexlorbackup");
  testing_support::write_file(dir / "maple 2026-03-14 0930.bexlorbackup", "");
  fs::create_directory(dir / "maple 2026-03-14 0930 (2).bexlorbackup");
  fs::create_symlink(dir / "nowhere", dir / "maple 2026-03-14 0930 (3).bexlorbackup");
  EXPECT_EQ(backups::free_name(dir.path(), "maple", "2026-03-14 0930", "bexlorbackup"),
            "maple 2026-03-14 0930 (4).bexlorbackup");
  EXPECT_EQ(backups::stem_of("maple.sqlite"), "maple");
  EXPECT_EQ(backups::stem_of("books"), "books");
  EXPECT_EQ(backups::stem_of("books.SQLITE"), "books.SQLITE");
}

TEST(BackupCopy, ReplacesALeftoverPartialAndUsesANameWithoutExtensionWhole) {
  testing_support::TempDir dir;
  ASSERT_TRUE(companies::create(dir.path(), "Maple", 1, {}));
  auto conn = db::open(dir / "maple.sqlite");
  ASSERT_TRUE(conn);
  fs::path folder = dir / "deep" / "er" / "backups";  // made with its parents
  auto stamp = backups::local_stamp(*conn);
  ASSERT_TRUE(stamp);
  fs::create_directories(folder);
  std::string expected = "books " + *stamp + ".bexlorbackup";
  testing_support::write_file(folder / (expected + ".partial"), "interrupted");
  auto made = backups::create(*conn, "books", folder);
  ASSERT_TRUE(made) << made.error().message();
  if (made->file_name == expected) {  // else the minute turned; the leftover is then not in the way
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{expected});
  }
  EXPECT_EQ(*backups::check(folder / made->file_name), "Maple");
}

TEST(BackupCopy, AFolderThatCantBeMadeWritesNothing) {
  OpenBooks books;
  testing_support::write_file(books.host.temp / "a-file", "x");
  auto folder = books.host.temp / "a-file" / "backups";
  auto made =
      books.host.state.with_conn([&](db::Connection& conn) { return backups::create(conn, books.file, folder); });
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message().rfind("Couldn't use the backup folder " + folder.string() + ": ", 0), 0u)
      << made.error().message();
  auto rows =
      books.host.state.with_conn([](db::Connection& conn) { return conn.query_int64("SELECT count(*) FROM backups"); });
  EXPECT_EQ(*rows, 0);
}

TEST(BackupCopy, AFailureAfterTheCopyLeavesNoFileBehind) {
  OpenBooks books;
  // The history row is refused once the checked copy has its final name.
  books.host.state.with_conn([](db::Connection& conn) -> Status {
    return conn.exec(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.backups BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  EXPECT_EQ(books.host.error("back_up_company"), "refused");
  EXPECT_EQ(folder_names(books.backup_folder()), std::vector<std::string>{});
  auto rows =
      books.host.state.with_conn([](db::Connection& conn) { return conn.query_int64("SELECT count(*) FROM backups"); });
  EXPECT_EQ(*rows, 0);
}

TEST(BackupCopy, NeedsAnOpenCompany) {
  Host host;
  EXPECT_EQ(host.error("back_up_company"), "No company is open");
  EXPECT_FALSE(fs::exists(host.documents));
}
