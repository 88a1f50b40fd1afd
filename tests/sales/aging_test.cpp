// The aging's days past due against SQLite's julianday, and sums that would overflow.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/aging.hpp"
#include "sales/statements.hpp"

using namespace sales_tests;

TEST(Aging, DaysPastDueAreJuliandaysWholeDays) {
  Books books;
  // Covers the same day, one day late, a due date still ahead (-1), and February in leap and
  // ordinary years: 2024 gives 2 days where 2023 and 1900 give 1. The last pairs span the whole
  // four-digit range and a century with no leap day in 2100.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"2025-06-30", "2025-06-30"}, {"2025-06-29", "2025-06-30"}, {"2024-02-28", "2024-03-01"},
      {"2023-02-28", "2023-03-01"}, {"1999-12-31", "2000-01-01"}, {"2025-07-01", "2025-06-30"},
      {"1900-02-28", "1900-03-01"}, {"0001-01-01", "9999-12-31"}, {"2000-02-29", "2100-03-01"}};
  for (const auto& [due, as_of] : pairs)
    EXPECT_EQ(sales::aging::days_between(due, as_of),
              books.count("SELECT CAST(julianday('" + as_of + "') - julianday('" + due + "') AS INTEGER)"))
        << due << " " << as_of;
  // Both sides of each limit: day 30 is still in bucket 1 and day 31 opens bucket 2. Zero or fewer
  // days is bucket 0.
  const std::vector<std::pair<std::int64_t, unsigned>> buckets = {{-5, 0}, {0, 0},  {1, 1},  {30, 1}, {31, 2},
                                                                  {60, 2}, {61, 3}, {90, 3}, {91, 4}};
  for (const auto& [days, bucket] : buckets) EXPECT_EQ(sales::aging::bucket_of(days), bucket) << days;
}

TEST(Aging, SumsThatWouldOverflowAreRefusedInTheAgingAndTheStatement) {
  Books books;
  auto acme = books.customer("Acme");
  auto other = books.customer("Other");
  // Stored totals are written straight in: no posting path lets one grow this large.
  for (auto customer : {acme, other}) {
    auto id = books.posted(customer, "2025-01-01", 100);
    // This is 2^62, which fits by itself; two of them make 2^63, one more than an int64 can hold.
    ASSERT_TRUE(books.conn.execute("UPDATE invoices SET total_cents = ?1 WHERE id = ?2", INT64_MAX / 2 + 1, id));
  }
  // Each customer's own total still fits, so the overflow comes from adding the two customers
  // together.
  EXPECT_EQ(failure(sales::aging::build(books.conn, "2025-06-30")), "Amounts are too large.");
  auto second = books.posted(acme, "2025-01-02", 100);
  ASSERT_TRUE(books.conn.execute("UPDATE invoices SET total_cents = ?1 WHERE id = ?2", INT64_MAX / 2 + 1, second));
  // January holds both invoices as activity. For February they fall before the period, so the
  // balance carried in has to be refused as well.
  EXPECT_EQ(failure(sales::statements::build(books.conn, acme, "2025-01-01", "2025-01-31")), "Amounts are too large.");
  EXPECT_EQ(failure(sales::statements::build(books.conn, acme, "2025-02-01", "2025-02-28")), "Amounts are too large.");
}
