// A company opened while it is being restored, and what interrupted work leaves in the folders.
#include <atomic>
#include <thread>

#include "backups/leftovers.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

// Whether an entry of that memo is in the file.
bool holds_entry(const fs::path& file, const std::string& memo) {
  auto conn = plain(file);
  // A count always gives one row, so a memo that isn't there reads as 0. No value at all also
  // counts as not found.
  auto found = conn.query_int64("SELECT count(*) FROM journal_entries WHERE memo = ?1", memo);
  return found && *found > 0;
}

}  // namespace

TEST(OpenDuringRestore, NoAcknowledgedEntryGoesIntoTheReplacedFile) {
  Host host;
  auto file = host.create("Maple Bakery");
  host.ok("open_company", {{"file", file}});
  auto made = host.ok("back_up_company");
  auto backup = fs::path(made["folder"].get<std::string>()) / made["fileName"].get<std::string>();
  // Counts on across rounds, so each memo is used once and an entry of an earlier round can't hide
  // a lost one.
  int counter = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<bool> restoring{true};
    std::vector<std::string> acknowledged;
    // Only this thread touches acknowledged and counter until the join, so neither needs a lock;
    // restoring is atomic because both threads use it.
    std::thread opener([&] {
      while (restoring) {
        // Opening may fail while the restore is at work; the loop then tries again.
        if (!host.call("open_company", {{"file", file}}).ok) continue;
        std::string memo = "entry " + std::to_string(++counter);
        auto posted = host.state.with_conn([&](db::Connection& conn) -> Status {
          BEX_TRY(conn.execute("INSERT INTO journal_entries (date, memo) VALUES ('2026-05-01', ?1)", memo));
          return {};
        });
        // The restore can close the company between the open and the insert. Such an insert
        // reports failure, and its memo is not expected anywhere.
        if (posted) acknowledged.push_back(memo);
      }
    });
    // Waits 0 to 4 ms, for example 2 ms in round 7, so that the restore meets the opener at
    // different points of its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
    host.ok("restore_backup", {{"path", backup.string()}});
    restoring = false;
    opener.join();
    // Each acknowledged entry is in the company file, or in the copy kept of the file it replaced.
    std::vector<fs::path> files{host.companies() / file};
    // The folder still holds the copies of earlier rounds; all are searched, since the entry may
    // be in any of them.
    for (const auto& name : folder_names(host.companies() / "replaced"))
      files.push_back(host.companies() / "replaced" / name);
    for (const auto& memo : acknowledged) {
      bool found = false;
      for (const auto& f : files) found = found || holds_entry(f, memo);
      EXPECT_TRUE(found) << memo << " was lost";
    }
  }
}

TEST(Leftovers, ListingClearsWhatInterruptedWorkLeftButNotWhatRuns) {
  Host host;
  auto file = host.create("Maple Bakery");
  auto companies = host.companies();
  fs::create_directories(companies / "replaced");
  for (const char* name :
       {".restoring-0123abcd.tmp", ".restoring-0123abcd.tmp-wal", ".restoring-77.tmp-journal", ".restoring.tmp",
        ".opening-copy.tmp", "replaced/maple-bakery replaced 2026-01-01 0900.sqlite.partial"})
    testing_support::write_file(companies / name, "half");
  // Its name follows the pattern of the leftovers above. It has to stay because this object is
  // alive while the listing runs.
  backups::WorkingFile running(companies / ".restoring-feed.tmp");
  testing_support::write_file(running.path(), "in use");
  host.ok("list_companies");
  auto left = folder_names(companies);
  // SQLite's companions of the real company file may or may not be there, so they are left out of
  // the comparison.
  std::erase_if(left, [&](const std::string& name) { return name == file + "-wal" || name == file + "-shm"; });
  EXPECT_EQ(left, (std::vector<std::string>{".restoring-feed.tmp", file, "replaced"}));
  EXPECT_EQ(folder_names(companies / "replaced"), std::vector<std::string>{});

  // At start the half-written backups go too.
  fs::path backups = host.documents / "Bexlor Accounting Backups";
  fs::create_directories(backups);
  testing_support::write_file(backups / "maple-bakery 2026-01-01 0900.bexlorbackup.partial", "half");
  testing_support::write_file(backups / "maple-bakery 2026-01-01 0900.bexlorbackup.partial-journal", "half");
  testing_support::write_file(backups / "maple-bakery 2026-01-01 0800.bexlorbackup", "kept");
  // Takes the partial backup and its journal, while the finished backup of 0800 stays.
  backups::clear_leftovers(host.paths);
  EXPECT_EQ(folder_names(backups), std::vector<std::string>{"maple-bakery 2026-01-01 0800.bexlorbackup"});
}

TEST(ListCompanies, SkipsWhatIsNoRegularFileAndLinksOutOfTheFolder) {
  Host host;
  auto file = host.create("Maple Bakery");
  auto companies = host.companies();
  // Opening a named pipe to read blocks until something writes to it, so a listing that opened
  // this one would hang.
  ASSERT_EQ(::mkfifo((companies / "x.sqlite").c_str(), 0600), 0);
  fs::create_directory(companies / "folder.sqlite");
  Host other;
  // A real company file, so only its place outside the folder can keep it off the list.
  auto outside = other.companies() / other.create("Outside Books");
  fs::create_symlink(outside, companies / "outside.sqlite");
  // A link whose target lies in the folder is listed under its own name, beside the target.
  fs::create_symlink(companies / file, companies / "inside-link.sqlite");
  auto listed = host.ok("list_companies");
  std::vector<std::string> files;
  for (const auto& company : listed) files.push_back(company["file"]);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"inside-link.sqlite", file}));
}
