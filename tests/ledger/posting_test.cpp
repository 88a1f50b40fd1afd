#include <gtest/gtest.h>

#include "books.hpp"
#include "ledger/format.hpp"
#include "ledger/validation.hpp"

using namespace ledger_tests;

TEST(FormatCents, DollarsPointTwoDigitsAndSign) {
  EXPECT_EQ(ledger::format_cents(-123405), "-$1234.05");
  EXPECT_EQ(ledger::format_cents(5), "$0.05");
  EXPECT_EQ(ledger::format_cents(0), "$0.00");
  EXPECT_EQ(ledger::format_cents(10000), "$100.00");
  EXPECT_EQ(ledger::format_cents(123456789), "$1234567.89");
  EXPECT_EQ(ledger::format_cents(INT64_MIN), "-$92233720368547758.08");
  EXPECT_EQ(ledger::format_cents(INT64_MAX), "$92233720368547758.07");
}

TEST(ValidateEntry, ChecksInOrderAndTheFirstFailureWins) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), rent = books.account("6100");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", rent));
  struct Case {
    NewJournalEntry entry;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"2024-02-30", "", {debit(cash, 100)}}, "Enter a valid date (YYYY-MM-DD)."},
      {{"2024-6-30", "", {debit(cash, 100), credit(sales, 100)}}, "Enter a valid date (YYYY-MM-DD)."},
      {{" 2024-06-30", "", {debit(cash, 100), credit(sales, 100)}}, "Enter a valid date (YYYY-MM-DD)."},
      {{"2024-06-30", "", {debit(cash, 100)}}, "A journal entry needs at least two lines."},
      {{"2024-06-30", "", {}}, "A journal entry needs at least two lines."},
      // Line 1 is checked completely before line 2 is looked at.
      {{"2024-06-30", "", {debit(rent, 100), credit(sales, -5)}}, "Line 1: that account is inactive."},
      {{"2024-06-30", "", {debit(cash, 100), {sales, "", -1, 101}}}, "Line 2: amounts can't be negative."},
      {{"2024-06-30", "", {debit(cash, 100), {sales, "", 0, 0}}}, "Line 2: enter either a debit or a credit."},
      {{"2024-06-30", "", {debit(cash, 100), {sales, "", 5, 5}}}, "Line 2: enter either a debit or a credit."},
      {{"2024-06-30", "", {debit(0, 100), credit(sales, 100)}}, "Line 1: choose an account."},
      {{"2024-06-30", "", {{0, "", 0, 0}, credit(sales, 100)}}, "Line 1: enter either a debit or a credit."},
      {{"2024-06-30", "", {debit(cash, 100), credit(9999, 100)}}, "Line 2: choose an account."},
      {{"2024-06-30", "", {debit(cash, 10000), credit(sales, 9950)}},
       "Debits ($100.00) and credits ($99.50) must be equal."},
      // The running total overflows at line 2 although line 3 is faulty too.
      {{"2024-06-30", "", {debit(cash, INT64_MAX), debit(cash, 1), credit(0, 1)}}, "Amounts are too large."},
      {{"2024-06-30", "", {credit(cash, INT64_MAX), credit(sales, INT64_MAX), debit(cash, 1)}},
       "Amounts are too large."},
      {{"2024-06-30", "", {debit(cash, INT64_MAX), credit(sales, INT64_MAX)}}, ""},
  };
  for (const auto& c : cases) {
    auto result = ledger::validate_entry(books.conn, c.entry);
    EXPECT_EQ(failure(result), c.message) << c.entry.date << " / " << c.entry.lines.size() << " lines";
  }
}

TEST(InsertJournalEntry, StoresTrimmedTextLinesInOrderAndTheSourceAsGiven) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), hst = books.account("2100");
  auto id = books.post({"2024-06-30",
                        "  \u3000Till sale\t ",
                        {credit(sales, 10000, " goods "), credit(hst, 1500, "\nHST"), debit(cash, 11500, "  ")}},
                       "no_such_word", 42);
  ASSERT_TRUE(id) << failure(id);
  auto head = books.conn.query("SELECT date, memo, source, source_id FROM journal_entries WHERE id = ?1", *id);
  ASSERT_TRUE(head && *head->step());
  EXPECT_EQ(head->text(0), "2024-06-30");
  EXPECT_EQ(head->text(1), "Till sale");
  EXPECT_EQ(head->text(2), "no_such_word");
  EXPECT_EQ(head->int64(3), 42);

  auto lines = books.conn.query(
      "SELECT account_id, description, debit_cents, credit_cents, reconciliation_id IS NULL FROM journal_lines "
      "WHERE entry_id = ?1 ORDER BY id",
      *id);
  ASSERT_TRUE(lines);
  std::vector<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t>> read;
  while (*lines->step()) {
    read.emplace_back(lines->int64(0), lines->text(1), lines->int64(2), lines->int64(3));
    EXPECT_TRUE(lines->boolean(4));
  }
  using Row = std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t>;
  EXPECT_EQ(read, (std::vector<Row>{{sales, "goods", 0, 10000}, {hst, "HST", 0, 1500}, {cash, "", 11500, 0}}));

  // No memo, or one of spaces only, is stored as empty text; no source id is NULL.
  auto blank = books.post({"2024-07-01", "   ", {debit(cash, 1), credit(sales, 1)}});
  ASSERT_TRUE(blank);
  EXPECT_EQ(*books.conn.query_optional_text("SELECT memo FROM journal_entries WHERE id = ?1", *blank), "");
  EXPECT_EQ(*books.conn.query_int64("SELECT source_id IS NULL FROM journal_entries WHERE id = ?1", *blank), 1);
}

TEST(InsertJournalEntry, LockDateIsInclusiveAndLosesToValidation) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  books.post_sale("2024-12-31", 100);  // no lock date: every date passes
  books.post_sale("1900-01-01", 100);
  books.lock("2024-12-31");
  const std::string locked =
      "The books are locked through 2024-12-31, so nothing dated 2024-12-31 can be posted, changed or voided. "
      "To change that period, move the lock date in Settings.";
  EXPECT_EQ(failure(books.post({"2024-12-31", "", {debit(cash, 5), credit(sales, 5)}})), locked);
  EXPECT_EQ(failure(books.post({"2024-12-31", "", {debit(cash, 5), credit(sales, 4)}})),
            "Debits ($0.05) and credits ($0.04) must be equal.");
  EXPECT_NE(failure(books.post({"2023-01-01", "", {debit(cash, 5), credit(sales, 5)}})), "");
  EXPECT_EQ(failure(books.post({"2025-01-01", "", {debit(cash, 5), credit(sales, 5)}})), "");
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 3);

  // A lock date in the future refuses even today's entries; clearing it opens everything.
  books.lock("2999-01-01");
  EXPECT_NE(failure(books.post({"2025-01-02", "", {debit(cash, 5), credit(sales, 5)}})), "");
  books.lock(std::nullopt);
  EXPECT_EQ(failure(books.post({"2024-01-01", "", {debit(cash, 5), credit(sales, 5)}})), "");
}

TEST(InsertJournalEntry, RefusesToRunOutsideATransaction) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  auto id = ledger::insert_journal_entry(books.conn, {"2024-06-30", "", {debit(cash, 5), credit(sales, 5)}}, "manual",
                                         std::nullopt);
  EXPECT_FALSE(id);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 0);
}

TEST(InsertJournalEntry, AFailedLineInsertLeavesNothingAfterTheCallersRollback) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  // Valid for the ledger, refused by the schema at the second line: the caller's rollback undoes the first.
  ASSERT_TRUE(
      books.conn.exec("CREATE TRIGGER refuse_second AFTER INSERT ON journal_lines "
                      "WHEN (SELECT count(*) FROM journal_lines) > 1 BEGIN SELECT raise(ABORT, 'refused'); END"));
  auto id = books.post({"2024-06-30", "", {debit(cash, 5), credit(sales, 5)}});
  EXPECT_EQ(failure(id), "refused");
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 0);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines"), 0);
}
