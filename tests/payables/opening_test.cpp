// Opening payables: posted bills and credit notes against one account, all or nothing.
#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/bills.hpp"
#include "support/table_rows.hpp"

using namespace payables_tests;
using payables::bills::OpeningBalance;

namespace {

// One date serves as both the bill date and the due date. The sign of the cents decides the
// document: 500 becomes a bill, -250 a credit note.
OpeningBalance row(std::int64_t vendor, std::int64_t cents, std::optional<std::string> number = {},
                   const std::string& date = "2024-12-31") {
  return {vendor, std::move(number), date, date, cents};
}

}  // namespace

TEST(OpeningPayables, RowsBecomePostedBillsAndCreditsInOrder) {
  Books books;
  auto acme = books.vendor("Acme");
  auto equity = books.account("3900");
  // The padded " INV-1 " has to be stored trimmed, and the credit note may reuse INV-1 even though
  // the bill in the same batch already has it.
  auto ids = payables::bills::create_opening(books.conn, equity,
                                             {row(acme, 12000, " INV-1 "), row(acme, -250, "INV-1"), row(acme, 500)});
  ASSERT_TRUE(ids) << failure(ids);
  ASSERT_EQ(ids->size(), 3u);
  EXPECT_LT((*ids)[0], (*ids)[1]);
  auto owed = payables::bills::get(books.conn, (*ids)[0]);
  ASSERT_TRUE(owed);
  EXPECT_TRUE(owed->bill.is_opening);
  EXPECT_EQ(owed->bill.status, "posted");
  EXPECT_EQ(owed->bill.bill_number, "INV-1");
  ASSERT_EQ(owed->lines.size(), 1u);
  EXPECT_EQ(owed->lines[0].description, "Opening balance");
  // The payable side goes to 2000 under the vendor's name and the other side to the chosen
  // account, here 3900.
  EXPECT_EQ(books.entry_lines(books.entry_of((*ids)[0])),
            (EntryLines{"3900|Opening balance|12000|0", "2000|Acme|0|12000"}));
  // A negative row swaps the sides and posts 250 as a positive amount, never as a negative debit.
  EXPECT_EQ(books.entry_lines(books.entry_of((*ids)[1])),
            (EntryLines{"3900|Opening balance|0|250", "2000|Acme|250|0"}));
  // Sorting by entry id means the memos match the rows only if the entries were posted in row
  // order. The third row has no number, so its memo leaves it out.
  auto memos = books.conn.query("SELECT memo, source FROM journal_entries WHERE id IN (?1, ?2, ?3) ORDER BY id",
                                books.entry_of((*ids)[0]), books.entry_of((*ids)[1]), books.entry_of((*ids)[2]));
  ASSERT_TRUE(memos);
  std::vector<std::string> seen;
  while (*memos->step()) seen.push_back(memos->text(0) + "|" + memos->text(1));
  EXPECT_EQ(seen, (std::vector<std::string>{"Opening balance INV-1 from Acme|bill",
                                            "Opening credit INV-1 from Acme|vendor_credit",
                                            "Opening balance from Acme|bill"}));
}

TEST(OpeningPayables, RefusalsInOrderRollBackEveryRow) {
  Books books;
  auto acme = books.vendor("Acme");
  auto equity = books.account("3900");
  auto before = testing_support::all_rows(books.conn);
  struct Case {
    std::int64_t account;
    std::vector<OpeningBalance> rows;
    std::string message;
  };
  // Several cases fix the order of the checks or the rollback. The first has both a wrong account
  // and no rows, and the missing rows are reported. In the third, rows 1 and 2 are good, so
  // unchanged tables show they were undone when row 3 failed. INT64_MIN is refused because it has
  // no positive counterpart in 64 bits.
  const Case cases[] = {
      {books.account("2000"), {}, "Enter at least one opening balance."},
      {books.account("2000"),
       {row(acme, 100)},
       "Choose what the bill is for, such as Purchases or Rent, not Accounts Payable."},
      {equity, {row(acme, 100), row(acme, 100), row(acme, 0)}, "Row 3: enter the amount owed."},
      {equity,
       {row(acme, 100, "A"), row(acme, 200, "A")},
       "Row 2: Bill A from Acme has already been entered (dated 2024-12-31)."},
      {equity, {row(acme, 100), row(999, 100)}, "Row 2: Vendor not found."},
      {equity, {row(acme, INT64_MIN)}, "Row 1: Amounts are too large."},
      {equity, {row(acme, 100, {}, "2024-02-30")}, "Row 1: Enter the bill date."},
  };
  // One snapshot serves all the cases, so a row left behind by one would also fail the comparisons
  // after it.
  for (const auto& c : cases) {
    EXPECT_EQ(failure(payables::bills::create_opening(books.conn, c.account, c.rows)), c.message);
    EXPECT_EQ(testing_support::all_rows(books.conn), before) << c.message;
  }
  // Set only after the cases above, since their rows carry this same date. The lock includes its
  // own day.
  books.lock("2024-12-31");
  EXPECT_EQ(failure(payables::bills::create_opening(books.conn, equity, {row(acme, 100)})),
            "Row 1: The books are locked through 2024-12-31, so nothing dated 2024-12-31 can be posted, changed or "
            "voided. To change that period, move the lock date in Settings.");
}
