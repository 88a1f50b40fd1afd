/*
 * Runs inspect_backup and restore_backup on real SQLite files and checks the answers, the rows and
 * the names left in the folders. Most tests start from Backed, which posts two entries, remembers
 * the rows and then makes a backup, so anything posted later exists only in the live company. A
 * restore puts the backup in the companies folder under a file name made from the company name
 * stored in it, and moves a file already there to the replaced folder. Comparing folder names
 * before and after shows whether a staged copy was left behind.
 */
#include <thread>

#include "backups/restore.hpp"
#include "companies/company_files.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

// Expected both for a file that is no database and for one whose tables don't fit its version
// number.
const std::string not_a_backup = "That file isn't a Bexlor Accounting backup, or it's damaged.";

using Rows = std::map<std::string, std::vector<std::string>>;

// Reads through a connection of its own, so it works on files the host doesn't have open and sees
// only what was committed.
Rows rows_of(const fs::path& file) {
  auto conn = plain(file);
  return all_rows(conn);
}

// A company with entries, open, and one backup of it; the rows are those of the backup.
struct Backed {
  Host host;
  std::string file;
  fs::path backup;
  Rows rows;
  explicit Backed(const std::string& name = "Maple Bakery") {
    file = host.create(name);
    host.ok("open_company", {{"file", file}});
    host.state.with_conn([](db::Connection& conn) -> Status {
      post_entry(conn, "2026-03-01", 12345);
      post_entry(conn, "2026-03-02", 678);
      return {};
    });
    // Read after the last entry and before the backup, with no write in between, so these rows are
    // exactly what the backup must hold.
    rows = *host.state.with_conn([](db::Connection& conn) -> Result<Rows> { return all_rows(conn); });
    auto made = host.ok("back_up_company");
    backup = fs::path(made["folder"].get<std::string>()) / made["fileName"].get<std::string>();
  }
  // Gives the live file an entry of 2026-04-01 while the backup ends at 2026-03-02, so the two can
  // be told apart after a restore.
  void post_after_backup() {
    host.state.with_conn([](db::Connection& conn) -> Status {
      post_entry(conn, "2026-04-01", 999);
      return {};
    });
  }
};

std::vector<std::string> replaced_copies(const Host& host) { return folder_names(host.companies() / "replaced"); }

}  // namespace

TEST(InspectBackup, TellsWhatItHoldsAndLeavesNoTrace) {
  Backed b;
  // Taken first, so that a staged copy left by an inspection would show as an extra name.
  auto before = folder_names(b.host.companies());
  auto info = b.host.ok("inspect_backup", {{"path", b.backup.string()}});
  // The whole text is compared, which fixes the order of the keys as well. The date is the later
  // of the two entries Backed posted.
  EXPECT_EQ(info.dump(),
            R"({"name":"Maple Bakery","file":"maple-bakery.sqlite","replaces":true,"lastEntryDate":"2026-03-02"})");
  EXPECT_EQ(folder_names(b.host.companies()), before);

  // A reversal counts as an entry; no entry gives null.
  auto conn = plain(b.backup);
  post_entry(conn, "2026-05-09", 1, "manual_void");
  EXPECT_EQ(b.host.ok("inspect_backup", {{"path", b.backup.string()}})["lastEntryDate"], "2026-05-09");
  // If the delete failed, the old date would remain and the null check below would fail for the
  // wrong reason.
  ASSERT_TRUE(conn.exec("DELETE FROM journal_entries"));
  EXPECT_EQ(b.host.ok("inspect_backup", {{"path", b.backup.string()}})["lastEntryDate"], nullptr);
  EXPECT_EQ(folder_names(b.host.companies()), before);
}

TEST(RestoreBackup, BadInputGetsItsMessageAndChangesNothing) {
  Backed b;
  // With this entry only in the live file, a restore that went ahead despite an error would show
  // as a missing row.
  b.post_after_backup();
  auto& host = b.host;
  auto live_rows = *host.state.with_conn([](db::Connection& conn) -> Result<Rows> { return all_rows(conn); });
  auto before = folder_names(host.companies());

  testing_support::write_file(host.temp / "notes.txt", "not a backup");
  fs::copy_file(b.backup, host.temp / "newer.bexlorbackup");
  // One above 31, the version a restored file has in the tests below.
  plain(host.temp / "newer.bexlorbackup").exec("PRAGMA user_version = 32");
  fs::copy_file(b.backup, host.temp / "symbols.bexlorbackup");
  // File names are built from the company name, as maple-bakery from Maple Bakery, and this name
  // is punctuation only.
  plain(host.temp / "symbols.bexlorbackup").exec("UPDATE company_info SET name = '!!!'");
  fs::create_directory(host.temp / "a-folder");
  struct Case {
    fs::path path;
    std::string message;
  };
  // Kept as text because the expected message repeats the path.
  std::string missing = (host.temp / "missing.bexlorbackup").string();
  for (const auto& c : std::vector<Case>{
           {host.temp / "notes.txt", not_a_backup},
           {host.temp / "newer.bexlorbackup",
            "This backup was made by a newer version of Bexlor Accounting. Update the program, then restore it."},
           {host.temp / "symbols.bexlorbackup", "That backup's company name can't be used."},
           {missing, "Couldn't read " + missing + ": No such file or directory"},
           {host.temp / "a-folder", "Couldn't read " + (host.temp / "a-folder").string() + ": Is a directory"},
       }) {
    // Both commands must refuse with the same words, so what the inspection tells the user also
    // holds for the restore.
    EXPECT_EQ(host.error("inspect_backup", {{"path", c.path.string()}}), c.message);
    EXPECT_EQ(host.error("restore_backup", {{"path", c.path.string()}}), c.message);
  }
  EXPECT_EQ(folder_names(host.companies()), before);
  EXPECT_EQ(host.ok("current_company")["file"], b.file);  // still open
  // Read through the host's own connection, which shows that the company is not just named as open
  // but can still be used.
  auto still = *host.state.with_conn([](db::Connection& conn) -> Result<Rows> { return all_rows(conn); });
  EXPECT_EQ(still, live_rows);
}

TEST(RestoreBackup, OverTheOpenCompanyKeepsTheReplacedFileAndBringsTheBackupBack) {
  Backed b;
  b.post_after_backup();
  auto& host = b.host;
  auto restored = host.ok("restore_backup", {{"path", b.backup.string()}});
  EXPECT_EQ(restored.dump(), R"({"file":"maple-bakery.sqlite","name":"Maple Bakery","accountantCopy":false})");
  EXPECT_EQ(host.ok("current_company"), nullptr);  // the replaced file was the open one

  auto copies = replaced_copies(host);
  // Stops here on a wrong count, since the lines below index the first copy.
  ASSERT_EQ(copies.size(), 1u);
  // The name carries the time of the restore, so only its start, up to the century, can be
  // compared.
  EXPECT_EQ(copies[0].rfind("maple-bakery replaced 20", 0), 0u) << copies[0];
  EXPECT_TRUE(copies[0].ends_with(".sqlite"));
  auto kept = plain(host.companies() / "replaced" / copies[0]);
  // In this mode the copy needs no write-ahead log, so the single file holds everything, even if
  // it is moved elsewhere.
  EXPECT_EQ(*kept.query_optional_text("PRAGMA journal_mode"), "delete");
  // The entry posted after the backup is gone from the company but survives here.
  EXPECT_EQ(*kept.query_optional_text("SELECT max(date) FROM journal_entries"), "2026-04-01");

  // Listed before the file is opened below, because opening a database in WAL mode can create
  // companions beside it.
  EXPECT_EQ(folder_names(host.companies()), (std::vector<std::string>{"maple-bakery.sqlite", "replaced"}));
  EXPECT_EQ(rows_of(host.companies() / "maple-bakery.sqlite"), b.rows);
  auto info = host.ok("open_company", {{"file", "maple-bakery.sqlite"}});
  EXPECT_EQ(info["name"], "Maple Bakery");
  auto entries = host.state.with_conn(
      [](db::Connection& conn) { return conn.query_int64("SELECT count(*) FROM journal_entries"); });
  // The live file had three entries; the one made after the backup went with the replaced file.
  EXPECT_EQ(*entries, 2);
  EXPECT_EQ(host.ok("list_companies").size(), 1u);  // the kept copy isn't a company
}

TEST(RestoreBackup, ACompanyNotOnThisComputerIsAddedWithoutASetAside) {
  Backed b;
  Host other;
  // Opens a company with a different file name, so the restore has no reason to close it.
  other.ok("open_company", {{"file", other.create("Other Books")}});
  auto info = other.ok("inspect_backup", {{"path", b.backup.string()}});
  EXPECT_EQ(info["replaces"], false);
  auto restored = other.ok("restore_backup", {{"path", b.backup.string()}});
  EXPECT_EQ(restored["file"], "maple-bakery.sqlite");
  EXPECT_EQ(other.ok("current_company")["file"], "other-books.sqlite");  // another file stays open
  // The folder is made only when a file is set aside, not by every restore.
  EXPECT_FALSE(fs::exists(other.companies() / "replaced"));
  EXPECT_EQ(rows_of(other.companies() / "maple-bakery.sqlite"), b.rows);
  auto conn = plain(other.companies() / "maple-bakery.sqlite");
  // The restored file is already in WAL mode and at the current version before any command opens
  // it.
  EXPECT_EQ(*conn.query_optional_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(*conn.query_int64("PRAGMA user_version"), 31);
}

TEST(RestoreBackup, TargetIsNamedAfterTheCompanyNameInTheBackup) {
  Host host;
  auto file = host.create("Maple");
  host.ok("open_company", {{"file", file}});
  // Changes the name stored in the company but not its file, which stays maple.sqlite. From here
  // on the two names differ.
  host.ok("update_company_details", {{"details", {{"name", "Maple Bakery"}, {"fiscalYearStartMonth", 1}}}});
  auto made = host.ok("back_up_company");
  auto backup = fs::path(made["folder"].get<std::string>()) / made["fileName"].get<std::string>();
  // The backup is named after the file, while the restore below goes by the stored name.
  EXPECT_EQ(made["fileName"].get<std::string>().rfind("maple 20", 0), 0u);
  auto maple_rows = rows_of(host.companies() / "maple.sqlite");

  auto info = host.ok("inspect_backup", {{"path", backup.string()}});
  EXPECT_EQ(info["file"], "maple-bakery.sqlite");
  EXPECT_EQ(info["replaces"], false);
  host.ok("restore_backup", {{"path", backup.string()}});
  // The target is another file than the open one, so the open company is neither closed nor
  // replaced.
  EXPECT_EQ(host.ok("current_company")["file"], "maple.sqlite");
  EXPECT_EQ(rows_of(host.companies() / "maple.sqlite"), maple_rows);
  // Both files now carry the name Maple Bakery; a shared name doesn't merge them in the list.
  EXPECT_EQ(host.ok("list_companies").size(), 2u);
  EXPECT_TRUE(fs::exists(host.companies() / "maple-bakery.sqlite"));
}

TEST(RestoreBackup, TwoRestoresWithinAMinuteKeepBothReplacedCopies) {
  Backed b;
  auto& host = b.host;
  host.ok("restore_backup", {{"path", b.backup.string()}});
  // Replaces the file the first restore put there, so that one has to be set aside too without
  // overwriting the earlier copy.
  host.ok("restore_backup", {{"path", b.backup.string()}});
  auto copies = replaced_copies(host);
  ASSERT_EQ(copies.size(), 2u);
  std::string first = copies[0].substr(0, copies[0].size() - std::string(".sqlite").size());
  if (copies[1].rfind(first, 0) == 0) {  // same minute
    EXPECT_EQ(copies[1], first + " (2).sqlite");
  }
  EXPECT_EQ(rows_of(host.companies() / "maple-bakery.sqlite"), b.rows);
}

TEST(RestoreBackup, ALiveCompanyFileBringsTheTransactionsStillInItsLog) {
  testing_support::TempDir elsewhere;
  ASSERT_TRUE(companies::create(elsewhere.path(), "Live Books", 1, {}));
  // Stays open to the end of the test. Closing the last connection would move the log into the
  // main file and leave nothing to test.
  auto live = db::open(elsewhere / "live-books.sqlite");
  ASSERT_TRUE(live);
  // Without automatic checkpoints the entry below stays in the log and doesn't reach the main
  // file.
  ASSERT_TRUE(live->exec("PRAGMA wal_autocheckpoint = 0"));
  post_entry(*live, "2026-06-30", 4242);
  // Proves that the log has content; copying the main file alone would then lose the entry.
  ASSERT_GT(fs::file_size(elsewhere.path() / "live-books.sqlite-wal"), 0u);
  auto expected = all_rows(*live);

  Host host;
  auto before = folder_names(host.companies());
  auto info = host.ok("inspect_backup", {{"path", (elsewhere / "live-books.sqlite").string()}});
  EXPECT_EQ(info["lastEntryDate"], "2026-06-30");
  EXPECT_EQ(folder_names(host.companies()), before);
  host.ok("restore_backup", {{"path", (elsewhere / "live-books.sqlite").string()}});
  EXPECT_EQ(rows_of(host.companies() / "live-books.sqlite"), expected);
  // Nothing had that name before, so there is no replaced folder, and the source's log was not
  // copied along as a file.
  EXPECT_EQ(folder_names(host.companies()), std::vector<std::string>{"live-books.sqlite"});
}

TEST(RestoreBackup, AFileClaimingAnOlderVersionThanItsSchemaIsRefusedBeforeAnythingChanges) {
  Backed b;
  b.post_after_backup();
  auto& host = b.host;
  // Closed so that the folder holds the company file alone, as the exact list of names below
  // expects.
  host.ok("close_company");
  auto live_rows = rows_of(host.companies() / b.file);
  // Its next script couldn't run on it: it is refused at inspection, not half brought up to date.
  fs::copy_file(b.backup, host.temp / "broken.bexlorbackup");
  // Only the number changes: the tables are still those of version 31, so the step from 30 to 31
  // would meet its own results.
  plain(host.temp / "broken.bexlorbackup").exec("PRAGMA user_version = 30");
  for (const char* command : {"inspect_backup", "restore_backup"})
    EXPECT_EQ(host.error(command, {{"path", (host.temp / "broken.bexlorbackup").string()}}), not_a_backup);
  EXPECT_EQ(folder_names(host.companies()), std::vector<std::string>{b.file});
  EXPECT_EQ(rows_of(host.companies() / b.file), live_rows);
}

TEST(RestoreBackup, OverlappingInspectionsAndARestoreEachUseTheirOwnStagedCopy) {
  Backed b;
  auto& host = b.host;
  host.ok("close_company");
  // Sized before the threads start, so each writes its own element and the vector never moves.
  std::vector<Outcome> outcomes(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    threads.emplace_back([&, i] {
      // Thread 0 restores while threads 1 to 5 inspect the same backup.
      outcomes[i] = host.call(i == 0 ? "restore_backup" : "inspect_backup", {{"path", b.backup.string()}});
    });
  for (auto& t : threads) t.join();
  for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.ok) << outcome.value.dump();
  // If two calls shared a staged copy, one could delete it under the other; if one forgot its
  // copy, its name would show here.
  EXPECT_EQ(folder_names(host.companies()), (std::vector<std::string>{"maple-bakery.sqlite", "replaced"}));
}

TEST(SetAside, KeepsASingleFileCopyAndDeletesTheFileWithItsCompanions) {
  testing_support::TempDir dir;
  ASSERT_TRUE(companies::create(dir.path(), "Maple", 1, {}));
  auto path = dir / "maple.sqlite";
  // Read now, because the file itself is gone after the call.
  auto rows = rows_of(path);
  // Puts a companion in place, so that the empty folder below proves it was deleted too.
  testing_support::write_file(path.string() + "-shm", "");
  ASSERT_TRUE(backups::set_aside(dir.path(), path));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"replaced"});
  auto copies = folder_names(dir / "replaced");
  ASSERT_EQ(copies.size(), 1u);
  // The time in the name varies, but its form doesn't: the example and the real name both have 37
  // characters.
  EXPECT_EQ(copies[0].size(), std::string("maple replaced 2026-04-02 1405.sqlite").size()) << copies[0];
  EXPECT_EQ(rows_of(dir / "replaced" / copies[0]), rows);
}

TEST(RestoreBackup, AnOlderBackupIsBroughtUpToDate) {
  Host host;
  fs::create_directories(host.temp / "old");
  auto old_path = host.temp / "old" / "twelve.bexlorbackup";
  {
    // The inner block closes this connection before the backup is inspected.
    auto old = db::open_at_version_for_tests(old_path, 12);
    ASSERT_TRUE(old);
    ASSERT_TRUE(
        old->exec("INSERT INTO company_info (id, name) VALUES (1, 'Old Twelve'); PRAGMA journal_mode = DELETE"));
    post_entry(*old, "2019-12-31", 500);
  }
  // Inspection must read the name and the last date although the file is 19 versions behind.
  auto info = host.ok("inspect_backup", {{"path", old_path.string()}});
  EXPECT_EQ(info.dump(),
            R"({"name":"Old Twelve","file":"old-twelve.sqlite","replaces":false,"lastEntryDate":"2019-12-31"})");
  host.ok("restore_backup", {{"path", old_path.string()}});
  auto conn = plain(host.companies() / "old-twelve.sqlite");
  // The restore itself brings the file from 12 to 31; no command has opened the company yet.
  EXPECT_EQ(*conn.query_int64("PRAGMA user_version"), 31);
  conn.close();
  auto opened = host.ok("open_company", {{"file", "old-twelve.sqlite"}});
  EXPECT_EQ(opened["setupDone"], true);  // made before the setup questions existed
  EXPECT_EQ(opened["businessStructure"], nullptr);
}

TEST(RestoreBackup, AWriteProtectedBackupBecomesAWritableCompanyFile) {
  Backed b;
  b.host.ok("close_company");
  // Takes away every write permission. A copy that kept the backup's mode would give a company
  // that can't be saved to.
  fs::permissions(b.backup, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  b.host.ok("restore_backup", {{"path", b.backup.string()}});
  auto perms = fs::status(b.host.companies() / "maple-bakery.sqlite").permissions();
  // The mask leaves either the owner's write bit or nothing, so the other bits don't matter.
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
  b.host.ok("open_company", {{"file", "maple-bakery.sqlite"}});
  b.host.ok("finish_setup");
}
