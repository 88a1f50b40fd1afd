// A process killed in the middle of a long run of postings leaves whole entries only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "db/connection.hpp"
#include "ledger/posting.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs in the child until it is killed: entries of 2 to 6 lines, the line count in the memo.
[[noreturn]] void post_forever(const std::filesystem::path& file, unsigned seed) {
  auto conn = db::open(file);
  if (!conn) _exit(2);
  std::vector<std::int64_t> accounts;
  {
    auto rows = conn->prepare("SELECT id FROM accounts WHERE is_active = 1 ORDER BY id LIMIT 20");
    if (!rows) _exit(3);
    while (*rows->step()) accounts.push_back(rows->int64(0));
  }
  std::mt19937 random(seed);
  for (;;) {
    const int line_count = 2 + static_cast<int>(random() % 5);
    ledger::NewJournalEntry entry{"2024-0" + std::to_string(1 + random() % 9) + "-15", std::to_string(line_count), {}};
    std::int64_t total = 0;
    for (int i = 0; i + 1 < line_count; ++i) {
      std::int64_t cents = 1 + static_cast<std::int64_t>(random() % 1000000);
      total += cents;
      entry.lines.push_back({accounts[random() % accounts.size()], "part " + std::to_string(i), cents, 0});
    }
    entry.lines.push_back({accounts[random() % accounts.size()], "whole", 0, total});
    auto posted = db::in_transaction(
        *conn, [&](db::Connection& c) { return ledger::insert_journal_entry(c, entry, "manual", std::nullopt); });
    if (!posted) _exit(4);
  }
}

void expect_whole_books(const std::filesystem::path& file) {
  auto conn = db::open(file);
  ASSERT_TRUE(conn) << conn.error().message();
  auto check = conn->query("PRAGMA integrity_check");
  ASSERT_TRUE(check && *check->step());
  EXPECT_EQ(check->text(0), "ok");
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM journal_entries e "
                               "WHERE NOT EXISTS (SELECT 1 FROM journal_lines l WHERE l.entry_id = e.id)"),
            0);
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM (SELECT entry_id FROM journal_lines GROUP BY entry_id "
                               "HAVING sum(debit_cents) <> sum(credit_cents))"),
            0);
  // Every entry has all the lines it was posted with.
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM journal_entries e WHERE CAST(e.memo AS INTEGER) <> "
                               "(SELECT count(*) FROM journal_lines l WHERE l.entry_id = e.id)"),
            0);
  EXPECT_EQ(*conn->query_int64("SELECT count(*) FROM journal_lines l "
                               "WHERE NOT EXISTS (SELECT 1 FROM journal_entries e WHERE e.id = l.entry_id)"),
            0);
}

}  // namespace

TEST(CrashSafety, KilledMidPostingLeavesOnlyWholeBalancedEntries) {
  testing_support::TempDir dir;
  const auto file = dir / "books.sqlite";
  {
    auto conn = db::open(file);  // created and migrated before any child starts
    ASSERT_TRUE(conn) << conn.error().message();
  }
  std::mt19937 random(20240615);
  std::int64_t entries_before = 0;
  for (int round = 0; round < 4; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) post_forever(file, static_cast<unsigned>(round + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 200));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    expect_whole_books(file);
    auto conn = db::open(file);
    ASSERT_TRUE(conn);
    const auto entries = *conn->query_int64("SELECT count(*) FROM journal_entries");
    EXPECT_GT(entries, entries_before) << "round " << round << " posted nothing before it was killed";
    entries_before = entries;
  }
}
