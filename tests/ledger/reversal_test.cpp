#include <gtest/gtest.h>

#include "books.hpp"
#include "ledger/manual_entries.hpp"
#include "ledger/reversal.hpp"

using namespace ledger_tests;

namespace {

Result<std::int64_t> reverse(Books& books, std::int64_t entry, std::string_view word = "bill_void",
                             std::optional<std::int64_t> source_id = 7) {
  return db::in_transaction(books.conn,
                            [&](db::Connection& c) { return ledger::insert_reversal(c, entry, word, source_id); });
}

Status rewrite(Books& books, std::int64_t entry, const NewJournalEntry& replacement) {
  return db::in_transaction(books.conn,
                            [&](db::Connection& c) { return ledger::replace_entry_in(c, entry, replacement); });
}

}  // namespace

TEST(InsertReversal, MirrorsTheEntryLineByLine) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), hst = books.account("2100");
  auto original = books.post(
      {"2024-03-15", "Rent", {debit(cash, 11500, "till"), credit(sales, 10000, "goods"), credit(hst, 1500, "tax")}},
      "invoice", 3);
  ASSERT_TRUE(original);
  auto reversal = reverse(books, *original, "invoice_void", 3);
  ASSERT_TRUE(reversal) << failure(reversal);

  auto read = ledger::get_journal_entry(books.conn, *reversal);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->date, "2024-03-15");
  EXPECT_EQ(read->memo, "Void: Rent");
  EXPECT_EQ(read->source, "invoice_void");
  EXPECT_EQ(*books.conn.query_int64("SELECT source_id FROM journal_entries WHERE id = ?1", *reversal), 3);
  ASSERT_EQ(read->lines.size(), 3u);
  struct Line {
    std::int64_t account;
    std::string description;
    std::int64_t debit, credit;
  };
  const Line expected[] = {{cash, "till", 0, 11500}, {sales, "goods", 10000, 0}, {hst, "tax", 1500, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read->lines[i].account_id, expected[i].account);
    EXPECT_EQ(read->lines[i].description, expected[i].description);
    EXPECT_EQ(read->lines[i].debit_cents, expected[i].debit);
    EXPECT_EQ(read->lines[i].credit_cents, expected[i].credit);
  }
  // An empty memo gives "Void:" once the trailing space is trimmed.
  auto blank = books.post_sale("2024-03-16", 100, "");
  auto blank_void = reverse(books, blank);
  ASSERT_TRUE(blank_void);
  EXPECT_EQ(ledger::get_journal_entry(books.conn, *blank_void)->memo, "Void:");

  // Refusing a second void is the caller's business: the path posts again.
  EXPECT_TRUE(reverse(books, *original, "invoice_void", 3));
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries WHERE source = 'invoice_void'"), 2);
}

TEST(InsertReversal, RefusalsLeaveNoReversal) {
  Books books;
  const auto entry = books.post_sale("2024-12-31", 500);
  EXPECT_EQ(failure(reverse(books, 999)), "The journal entry to reverse is missing.");

  books.lock("2024-12-31");
  EXPECT_EQ(failure(reverse(books, entry)),
            "The books are locked through 2024-12-31, so nothing dated 2024-12-31 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  books.lock("2024-06-30");  // moved back: open again

  // Line 2 (sales) made inactive since: that line's message, numbered by the voided entry's order.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '4000'"));
  EXPECT_EQ(failure(reverse(books, entry)), "Line 2: that account is inactive.");
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 1);

  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 1 WHERE number = '4000'"));
  EXPECT_TRUE(reverse(books, entry));
}

TEST(ReplaceEntryIn, KeepsIdSourceAndStampWithTheNewLinesInOrder) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), hst = books.account("2100"),
             chequing = books.account("1010");
  auto entry = books.post({"2024-05-01", "Bill", {debit(cash, 100), credit(sales, 100)}}, "bill", 12);
  ASSERT_TRUE(entry);
  ASSERT_TRUE(
      books.conn.execute("UPDATE journal_entries SET created_at = '2024-05-01 10:00:00' WHERE id = ?1", *entry));
  auto done =
      rewrite(books, *entry,
              {"2024-05-02",
               " Bill, changed ",
               {debit(chequing, 300, " a "), credit(sales, 200, "b"), credit(hst, 50, "c"), credit(cash, 50, "d")}});
  ASSERT_TRUE(done) << failure(done);
  auto head =
      books.conn.query("SELECT date, memo, source, source_id, created_at FROM journal_entries WHERE id = ?1", *entry);
  ASSERT_TRUE(head && *head->step());
  EXPECT_EQ(head->text(0), "2024-05-02");
  EXPECT_EQ(head->text(1), "Bill, changed");
  EXPECT_EQ(head->text(2), "bill");
  EXPECT_EQ(head->int64(3), 12);
  EXPECT_EQ(head->text(4), "2024-05-01 10:00:00");
  auto read = ledger::get_journal_entry(books.conn, *entry);
  ASSERT_EQ(read->lines.size(), 4u);
  EXPECT_EQ(read->lines[0].description, "a");
  EXPECT_EQ(read->lines[3].account_id, cash);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines"), 4);
}

TEST(ReplaceEntryIn, RefusesInvalidContentAndLockedDatesOldOrNew) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  const auto open_entry = books.post_sale("2024-09-15", 100);
  const auto locked_entry = books.post_sale("2024-03-01", 100);
  books.lock("2024-06-30");
  auto lines_of = [&](std::int64_t id) {
    return books.count("SELECT count(*) FROM journal_lines WHERE entry_id = " + std::to_string(id));
  };
  EXPECT_EQ(failure(rewrite(books, open_entry, {"2024-09-15", "", {debit(cash, 100)}})),
            "A journal entry needs at least two lines.");
  EXPECT_EQ(failure(rewrite(books, open_entry, {"2024-06-30", "", {debit(cash, 5), credit(sales, 5)}})),
            "The books are locked through 2024-06-30, so nothing dated 2024-06-30 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  // Moving a locked entry out of the locked period is refused on its present date.
  EXPECT_EQ(failure(rewrite(books, locked_entry, {"2024-09-01", "", {debit(cash, 5), credit(sales, 5)}})),
            "The books are locked through 2024-06-30, so nothing dated 2024-03-01 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  // A missing entry fails on the line's reference to it; the rollback leaves nothing behind.
  EXPECT_NE(failure(rewrite(books, 999, {"2024-09-01", "", {debit(cash, 5), credit(sales, 5)}})), "");
  EXPECT_EQ(lines_of(open_entry), 2);
  EXPECT_EQ(lines_of(locked_entry), 2);
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines"), 4);
  EXPECT_EQ(*books.conn.query_optional_text("SELECT date FROM journal_entries WHERE id = ?1", locked_entry),
            "2024-03-01");
}
