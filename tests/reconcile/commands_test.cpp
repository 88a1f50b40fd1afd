/*
 * Drives the reconciliation commands by name with JSON arguments and compares the JSON or the
 * error message that comes back. The fixture posts one deposit over its own connection, then hands
 * that connection to the command runner, so the tests reach the books through call. The first test
 * carries one reconciliation from start through ticking, adjustment, finish, undo and deletion,
 * and each step needs the state the step before it left.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "support/command_runner.hpp"

using namespace commands;

namespace {

// The command bodies on an open company file.
struct OpenBooks : testing_support::CompanyFile {
  testing_support::CommandRunner runner{dir.path()};
  // Initialised before the constructor body runs, so the ids are looked up while conn has not yet
  // been moved away.
  std::int64_t chequing = account("1010"), fees = account("6150"), line = 0;

  OpenBooks() : CompanyFile("company.sqlite") {
    auto sales = account("4000");
    auto entry = ledger::post_journal_entry(
        conn, {"2025-01-05", "Deposit", {{chequing, "Cash sales", 2500, 0}, {sales, "", 0, 2500}}}, "manual");
    EXPECT_TRUE(entry);
    // The deposit is the only entry so far, so exactly one line matches the account.
    line = *conn.query_int64("SELECT id FROM journal_lines WHERE account_id = ?1", chequing);
    // Has to come last: conn is moved from here, and nothing in the fixture may query through it
    // afterwards.
    runner.adopt("company.sqlite", std::move(conn));
  }

  Result<Json> call(const std::string& name, const Json& args) { return runner.result(name, args); }
};

}  // namespace

TEST(ReconcileCommands, ChangesAnswerTheFreshDetail) {
  OpenBooks books;
  // The statement says 2000 while the deposit is 2500, which leaves a gap for the adjustment to
  // close.
  auto id = books.call("start_reconciliation",
                       Json{{"accountId", books.chequing},
                            {"statement", {{"statementDate", "2025-01-31"}, {"statementBalanceCents", 2000}}}});
  ASSERT_TRUE(id) << id.error().message();
  auto ticked =
      books.call("set_reconciliation_cleared", Json{{"id", *id}, {"lineIds", {books.line}}, {"cleared", true}});
  ASSERT_TRUE(ticked) << ticked.error().message();
  // Entry id 1 relies on the deposit being the first entry in a new file.
  Json line{{"lineId", books.line},        {"entryId", 1},        {"date", "2025-01-05"}, {"memo", "Deposit"},
            {"description", "Cash sales"}, {"amountCents", 2500}, {"cleared", true}};
  Json reconciliation{{"id", *id},
                      {"accountId", books.chequing},
                      {"accountNumber", "1010"},
                      {"accountName", "Chequing Account"},
                      {"accountType", "asset"},
                      {"statementDate", "2025-01-31"},
                      {"statementBalanceCents", 2000},
                      {"openingBalanceCents", 0},
                      {"status", "draft"},
                      {"finishedAt", nullptr},
                      {"isLatest", false}};
  // Comparing the whole serialized answer makes an extra or missing field fail too. The difference
  // is 2000 - (0 + 2500) = -500.
  EXPECT_EQ(ticked->dump(), (Json{{"reconciliation", reconciliation},
                                  {"lines", Json::array({line})},
                                  {"outstanding", Json::array()},
                                  {"clearedCents", 2500},
                                  {"differenceCents", -500},
                                  {"bookBalanceCents", 2500}})
                                .dump());
  // The adjustment's memo may be left out.
  auto adjusted = books.call(
      "add_reconciliation_adjustment",
      Json{{"id", *id}, {"input", {{"date", "2025-01-31"}, {"accountId", books.fees}, {"amountCents", -500}}}});
  ASSERT_TRUE(adjusted) << adjusted.error().message();
  // The adjustment arrives already ticked: 2500 - 500 = 2000, equal to the statement, so finishing
  // is allowed.
  EXPECT_EQ((*adjusted)["differenceCents"], 0);
  EXPECT_EQ((*adjusted)["lines"][1]["memo"], "Bank charges");
  auto finished = books.call("finish_reconciliation", Json{{"id", *id}});
  ASSERT_TRUE(finished) << finished.error().message();
  EXPECT_EQ((*finished)["reconciliation"]["status"], "finished");
  EXPECT_EQ((*finished)["reconciliation"]["isLatest"], true);
  auto history = books.call("reconciliation_history", Json{{"accountId", books.chequing}});
  ASSERT_TRUE(history);
  EXPECT_EQ(history->size(), 1u);
  auto accounts = books.call("reconcilable_accounts", Json::object());
  ASSERT_TRUE(accounts);
  for (const auto& a : *accounts)
    if (a["number"] == "1010") {
      EXPECT_EQ(a["lastStatementDate"], "2025-01-31");
      EXPECT_EQ(a["lastBalanceCents"], 2000);
      // The account's draft became its last finished statement, so no draft id is left.
      EXPECT_TRUE(a["draftId"].is_null());
    }
  // Undo has to precede the delete, because a finished reconciliation refuses to be deleted.
  auto undone = books.call("undo_reconciliation", Json{{"id", *id}});
  ASSERT_TRUE(undone);
  EXPECT_EQ((*undone)["reconciliation"]["status"], "draft");
  auto deleted = books.call("delete_reconciliation", Json{{"id", *id}});
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted->is_null());
}

TEST(ReconcileCommands, AFailedChangeAnswersItsMessageOnly) {
  OpenBooks books;
  auto refused = books.call("get_reconciliation", Json{{"id", 77}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Reconciliation not found.");
  // The balance is left out on purpose; the message names both the argument and the field inside
  // it.
  auto missing = books.call("start_reconciliation",
                            Json{{"accountId", books.chequing}, {"statement", {{"statementDate", "2025-01-31"}}}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "invalid args `statement` for command `start_reconciliation`: missing field `statementBalanceCents`");
}
