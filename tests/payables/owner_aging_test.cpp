// The owner's account and the payables aging on the edges the command tests don't reach.
#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/aging.hpp"
#include "payables/owner.hpp"

using namespace payables_tests;
using ledger_tests::credit;
using ledger_tests::debit;

TEST(OwnerAccount, EveryEntryOnTheAccountNewestFirstWithZeroNetsKept) {
  Books books;
  auto owner = books.account("2500"), bank = books.account("1010");
  // The qualified name reaches the ledger's own post, which takes a hand-written entry; books.post
  // on its own takes a bill, as in the aging test below.
  auto first = books.ledger_tests::Books::post(
      {"2025-03-01", "Owner paid rent", {debit(books.account("6000"), 1200), credit(owner, 1200)}});
  // Debits and credits the owner's account by 300 in one entry, so its net there is 0 and it must
  // still be listed.
  auto netted = books.ledger_tests::Books::post({"2025-03-01", "Moved", {debit(owner, 300), credit(owner, 300)}});
  ASSERT_TRUE(first && netted);
  // The padded memo is trimmed and goes on the entry's lines, while the entry's own memo keeps the
  // fixed wording checked below. The balance is 1200 + 0 - 2000 = -800.
  auto back = payables::owner::reimburse(books.conn, {"2025-03-01", bank, 2000, "", "  Paid back  "});
  ASSERT_TRUE(back) << failure(back);
  EXPECT_EQ(books.entry_lines(*back), (EntryLines{"2500|Paid back|2000|0", "1010|Paid back|0|2000"}));
  auto account = payables::owner::account(books.conn);
  ASSERT_TRUE(account) << failure(account);
  EXPECT_EQ(account->balance_cents, -800);  // paid back more than was owed: recorded all the same
  ASSERT_EQ(account->activity.size(), 3u);
  // The three entries share a date, so the one posted last has to come first.
  EXPECT_EQ(account->activity[0].entry_id, *back);
  EXPECT_EQ(account->activity[0].memo, "Reimbursement to owner");
  EXPECT_EQ(account->activity[1].entry_id, *netted);
  EXPECT_EQ(account->activity[1].amount_cents, 0);
  EXPECT_EQ(account->activity[2].amount_cents, 1200);
}

TEST(PayablesAging, EmptyReportStillCarriesTheLedgerBalanceAndLeavesOutDraftsVoidsAndLaterBills) {
  Books books;
  auto acme = books.vendor("Acme");
  // Each of the next three bills would add 100 if it were counted: V is voided, D is saved without
  // posting, and L is dated one day after the report.
  auto voided = books.post(books.bill(acme, {books.line("5000", 100)}, "V"));
  ASSERT_TRUE(payables::bills::void_bill(books.conn, voided));
  ASSERT_TRUE(payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 100)}, "D"), false));
  books.post(books.bill(acme, {books.line("5000", 100)}, "L", "2025-04-02", "2025-04-02"));
  // A debit of 500 straight to payables has no bill behind it, so only the ledger balance moves,
  // to -500.
  ASSERT_TRUE(books.ledger_tests::Books::post(
      {"2025-03-01", "By hand", {debit(books.account("2000"), 500), credit(books.account("1010"), 500)}}));
  auto report = payables::aging::build(books.conn, "2025-04-01");
  ASSERT_TRUE(report) << failure(report);
  EXPECT_TRUE(report->report.parties.empty());
  EXPECT_EQ(report->report.buckets, (reports::aging::Buckets{0, 0, 0, 0, 0}));
  EXPECT_EQ(report->report.total_cents, 0);
  EXPECT_EQ(report->report.ledger_balance_cents, -500);
}

TEST(AgingBuckets, LimitsAtEachEdge) {
  // Pairs of days overdue and bucket. The last day of a range stays in it, so 30 gives 1 and 31
  // gives 2; zero or fewer days is bucket 0.
  const std::pair<std::int64_t, unsigned> cases[] = {{-5, 0}, {0, 0},  {1, 1},  {30, 1}, {31, 2},
                                                     {60, 2}, {61, 3}, {90, 3}, {91, 4}, {10000, 4}};
  for (auto [days, bucket] : cases) EXPECT_EQ(reports::aging::bucket_for(days), bucket) << days;
}
