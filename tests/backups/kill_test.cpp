// Restores and backups killed at random moments: the company always opens with every entry it
// acknowledged, and the next start clears what was left half-done.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "backups/backup.hpp"
#include "backups/copy.hpp"
#include "backups/leftovers.hpp"
#include "backups/restore.hpp"
#include "companies/company_files.hpp"
#include "companies/host.hpp"

using namespace company_tests;
using namespace std::chrono_literals;

namespace {

using Rows = std::map<std::string, std::vector<std::string>>;

// Runs work in a child process, which reports through the pipe; kills it after the delay
// (never, when none is given). Answers what the child wrote.
std::string run_child(const std::function<void(int)>& work, std::optional<std::chrono::microseconds> kill_after) {
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    work(pipe_fds[1]);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  if (kill_after) {
    std::this_thread::sleep_for(*kill_after);
    ::kill(pid, SIGKILL);
  }
  ::waitpid(pid, nullptr, 0);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  ::close(pipe_fds[0]);
  return said;
}

void say(int fd, const std::string& text) { (void)!::write(fd, text.data(), text.size()); }

Rows rows_of(const fs::path& file) {
  auto conn = plain(file);
  return all_rows(conn);
}

// Every file name of the folder that isn't a company file, its log or the "replaced" folder.
std::vector<std::string> strays(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& name : folder_names(folder))
    if (name != "replaced" && !name.ends_with(".sqlite") && !name.ends_with(".sqlite-wal") &&
        !name.ends_with(".sqlite-shm"))
      out.push_back(name);
  for (const auto& name : folder_names(folder / "replaced"))
    if (!name.ends_with(".sqlite")) out.push_back("replaced/" + name);
  return out;
}

struct Restoring {
  testing_support::TempDir temp;
  fs::path folder = temp / "companies";
  fs::path company = folder / "maple-bakery.sqlite";
  fs::path backup;
  Rows backup_rows;
  int posted = 0;

  Restoring() {
    fs::create_directories(folder);
    EXPECT_TRUE(companies::create(folder, "Maple Bakery", 1, {}));
    auto conn = db::open(company);
    post_entry(*conn, "2026-03-01", 100);
    auto made = backups::create(*conn, "maple-bakery.sqlite", temp / "backups");
    EXPECT_TRUE(made);
    backup = temp / "backups" / made->file_name;
    backup_rows = rows_of(backup);
  }
  // An entry the company acknowledged, so that its file differs from the backup.
  Rows post_one() {
    auto conn = db::open(company);
    post_entry(*conn, "2026-04-01", 1000 + ++posted);
    return all_rows(*conn);
  }
  void restore_in_child(int fd, const backups::RestoreSteps& steps = {}) const {
    if (!backups::inspect(folder, backup)) return;
    if (backups::restore(folder, backup, steps)) say(fd, "restored");
  }
  // After a kill and the next start: the company is whole, either as it was or as restored,
  // and the file it was is kept in "replaced" when it was replaced.
  void expect_whole(const Rows& before, bool acknowledged) const {
    backups::clear_company_leftovers(folder);
    ASSERT_TRUE(fs::exists(company));
    auto opened = db::open(company);  // rolls back what a kill left half-written in it
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(*opened->query_optional_text("PRAGMA quick_check"), "ok");
    opened->close();
    EXPECT_EQ(strays(folder), std::vector<std::string>{});
    auto now = rows_of(company);
    if (acknowledged || now != before) {
      ASSERT_EQ(now, backup_rows);
      bool kept = false;
      for (const auto& name : folder_names(folder / "replaced"))
        kept = kept || rows_of(folder / "replaced" / name) == before;
      EXPECT_TRUE(kept) << "the replaced books are nowhere";
    }
  }
};

std::chrono::microseconds time_of(const std::function<void()>& work) {
  auto started = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
}

}  // namespace

TEST(KilledRestore, AtRandomMomentsLeavesTheCompanyWhole) {
  Restoring r;
  auto before = r.post_one();
  // One restore run to its end, to learn how long one takes.
  auto whole =
      time_of([&] { EXPECT_EQ(run_child([&](int fd) { r.restore_in_child(fd); }, std::nullopt), "restored"); });
  r.expect_whole(before, true);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    before = r.post_one();
    auto said = run_child([&](int fd) { r.restore_in_child(fd); }, std::chrono::microseconds(moment(random)));
    r.expect_whole(before, said == "restored");
  }
}

TEST(KilledRestore, BetweenSetAsideAndRenameLeavesTheOldFileInPlace) {
  Restoring r;
  auto before = r.post_one();
  backups::RestoreSteps steps{.before_rename = [] { ::raise(SIGKILL); }};
  EXPECT_EQ(run_child([&](int fd) { r.restore_in_child(fd, steps); }, std::nullopt), "");
  EXPECT_EQ(rows_of(r.company), before);
  r.expect_whole(before, false);
  EXPECT_EQ(folder_names(r.folder / "replaced").size(), 1u);

  // An older program deleted the company file before its rename: the staged copy found with
  // the set-aside copy beside it is brought back under the company's name.
  before = r.post_one();
  EXPECT_EQ(run_child([&](int fd) { r.restore_in_child(fd, steps); }, std::nullopt), "");
  companies::remove_with_companions(r.company);
  Host host;
  fs::create_directories(host.data);
  fs::rename(r.folder, host.companies());
  auto listed = host.ok("list_companies");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["file"], "maple-bakery.sqlite");
  EXPECT_EQ(rows_of(host.companies() / "maple-bakery.sqlite"), r.backup_rows);
  EXPECT_EQ(strays(host.companies()), std::vector<std::string>{});
}

TEST(KilledBackup, AtRandomMomentsLosesNoEntryAndLeavesNoPartialFile) {
  testing_support::TempDir temp;
  fs::path folder = temp / "companies", backups_folder = temp / "backups";
  fs::create_directories(folder);
  ASSERT_TRUE(companies::create(folder, "Maple Bakery", 1, {}));
  fs::path company = folder / "maple-bakery.sqlite";
  // Posts entries and backs up after each, telling each entry once it is committed.
  auto keep_backing_up = [&](int fd) {
    auto conn = db::open(company);
    if (!conn) return;
    for (int i = 0; i < 1000; ++i) {
      std::int64_t cents = 0;
      {
        auto next = conn->query_int64("SELECT ifnull(max(debit_cents), 0) + 1 FROM journal_lines");
        if (!next) return;
        cents = *next;
      }
      post_entry(*conn, "2026-05-01", cents);
      say(fd, std::to_string(cents) + "\n");
      if (!backups::create(*conn, "maple-bakery.sqlite", backups_folder)) return;
    }
  };
  auto whole = time_of([&] { run_child(keep_backing_up, 60ms); });
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> moment(0, std::max<long>(whole.count(), 1000));
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto said = run_child(keep_backing_up, std::chrono::microseconds(moment(random)));
    backups::clear_backup_leftovers(backups_folder);
    backups::clear_company_leftovers(folder);
    auto conn = db::open(company);
    ASSERT_TRUE(conn) << conn.error().message();
    std::set<std::string> stored;
    auto stmt = conn->prepare("SELECT debit_cents FROM journal_lines WHERE debit_cents > 0");
    while (*stmt->step()) stored.insert(stmt->text(0));
    std::istringstream acknowledged(said);
    for (std::string cents; std::getline(acknowledged, cents);) EXPECT_TRUE(stored.contains(cents)) << cents;
    for (const auto& name : folder_names(backups_folder)) {
      ASSERT_TRUE(name.ends_with(".bexlorbackup")) << name;
      EXPECT_TRUE(backups::check(backups_folder / name)) << name;
    }
    // Every backup in the history is there.
    auto recorded = conn->prepare("SELECT file_name FROM backups");
    while (*recorded->step()) EXPECT_TRUE(fs::exists(backups_folder / recorded->text(0))) << recorded->text(0);
  }
}
