// A process killed while posting a large run leaves either the draft or the posted run, never half.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/connection.hpp"
#include "run_books.hpp"

using namespace run_books;

TEST(PayRunCrash, KilledWhilePostingLeavesADraftOrOnePostedEntry) {
  Books b;
  // One transaction around the 300 inserts avoids a separate commit for each, and so many
  // employees make posting slow enough to be interrupted.
  ASSERT_TRUE(b.conn.exec("BEGIN"));
  for (int i = 0; i < 300; ++i) b.add(hourly("Staff", "Member " + std::to_string(1000 + i)));
  ASSERT_TRUE(b.conn.exec("COMMIT"));
  // The short delays aim at different moments of the posting; the last one gives it time to
  // finish.
  for (int delay_ms : {1, 4, 8, 12, 16, 24, 5000}) {
    auto run_id = b.run();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child opens its own connection because a SQLite connection must not be used across a
      // fork.
      auto conn = db::open(b.path);
      char go = 1;
      if (!conn || write(ready[1], &go, 1) != 1) _exit(2);
      // Leaving through _exit skips the destructors and exit handlers inherited from the parent,
      // which still needs its books.
      _exit(payroll::runs::post(*conn, run_id) ? 0 : 1);
    }
    char go = 0;
    // Waiting for the child's byte starts the delay just before posting, not while the database is
    // being opened.
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    usleep(delay_ms * 1000);
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child ensures it's gone before the database is examined.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);

    auto conn = db::open(b.path);
    ASSERT_TRUE(conn) << failure(conn);
    EXPECT_EQ(*conn->query_optional_text("PRAGMA integrity_check"), "ok");
    auto head = conn->query("SELECT status, journal_entry_id FROM pay_runs WHERE id = ?1", run_id);
    ASSERT_TRUE(head && *head->step());
    auto entries =
        *conn->query_int64("SELECT count(*) FROM journal_entries WHERE source = 'payroll' AND source_id = ?1", run_id);
    if (head->text(0) == "draft") {
      EXPECT_TRUE(head->is_null(1)) << delay_ms;
      EXPECT_EQ(entries, 0) << delay_ms;
    } else {
      EXPECT_EQ(entries, 1) << delay_ms;
      EXPECT_EQ(*conn->query_int64("SELECT SUM(debit_cents) - SUM(credit_cents) FROM journal_lines WHERE entry_id = ?1",
                                   head->int64(1)),
                0);
      EXPECT_GT(*conn->query_int64("SELECT count(*) FROM journal_lines WHERE entry_id = ?1", head->int64(1)), 1);
      // The next round's employees follow this posted run; void it so the rounds stand alone.
      ASSERT_TRUE(payroll::runs::void_run(*conn, run_id));
    }
  }
}
