// Opening receivables in the caller's transaction: the ledger's refusals unprefixed, and a
// failing read of the customer passed on rather than shown as the user's mistake.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/opening.hpp"

using namespace sales_tests;
using sales::invoices::OpeningBalance;

TEST(OpeningReceivables, TheLedgersRefusalsCarryNoRowAndTheBatchLeavesNothing) {
  Books books;
  auto acme = books.customer("Acme", false);  // inactive customers are accepted
  auto equity = books.account("3900");
  books.lock("2024-12-31");
  const auto before = books.snapshot();
  // The first row is acceptable and the second falls in the locked period, so the unchanged
  // snapshot shows that a good row is not kept when a later one fails.
  std::vector<OpeningBalance> rows = {{acme, std::nullopt, "2025-01-05", "2025-02-04", 100},
                                      {acme, std::nullopt, "2024-12-15", "2025-01-14", 200}};
  EXPECT_EQ(failure(sales::invoices::create_opening(books.conn, equity, rows)),
            "The books are locked through 2024-12-31, so nothing dated 2024-12-15 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  // One day before the row's invoice date. The date is still locked, but the check on the row
  // answers first, and its message does name the row.
  rows[1].due_date = "2024-12-14";
  EXPECT_EQ(failure(sales::invoices::create_opening(books.conn, equity, rows)),
            "Row 2: the due date can't be before the invoice date.");
  EXPECT_EQ(books.snapshot(), before);

  rows.pop_back();
  // create_opening_in works inside a transaction the caller has opened.
  auto ids = db::in_transaction(books.conn, [&](db::Connection& c) {
    return sales::invoices::create_opening_in(c, books.account("6150"), rows);  // any active account but 1100
  });
  ASSERT_TRUE(ids) << failure(ids);
  // Reads as is_opening 1, tax 0 and the memo, run together.
  EXPECT_EQ(books.text("SELECT is_opening || tax_cents || memo FROM invoices"), "10Opening balance");
  // Quantities are in hundredths, so 100 is one unit at a price of 100, the whole opening amount.
  EXPECT_EQ(books.text("SELECT quantity || '/' || unit_price_cents || '/' || description FROM invoice_lines"),
            "100/100/Opening balance");
}

// With the table renamed, the lookup fails in SQLite itself, which must not be reported as a
// customer that doesn't exist.
TEST(OpeningReceivables, AFailingCustomerReadIsPassedOnUnchanged) {
  Books books;
  auto acme = books.customer("Acme");
  const std::vector<OpeningBalance> rows = {{acme, "A-1", "2025-01-05", "2025-02-04", 100}};
  ASSERT_TRUE(books.conn.execute("PRAGMA foreign_keys = OFF"));
  ASSERT_TRUE(books.conn.execute("ALTER TABLE customers RENAME TO customers_elsewhere"));
  const auto refused = failure(sales::invoices::create_opening(books.conn, books.account("3900"), rows));
  EXPECT_NE(refused.find("no such table"), std::string::npos) << refused;
}
