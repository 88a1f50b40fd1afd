#include <gtest/gtest.h>

#include "books.hpp"
#include "ledger/manual_entries.hpp"

using namespace ledger_tests;

namespace {

const std::string locked_2024_06_30(const std::string& date) {
  return "The books are locked through 2024-06-30, so nothing dated " + date +
         " can be posted, changed or voided. To change that period, move the lock date in Settings.";
}

}  // namespace

TEST(ManualEntries, VoidLinksBothWaysAndIsFinal) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  auto entry = ledger::post_journal_entry(
      books.conn, {"2024-08-01", " Cash sale ", {debit(cash, 250), credit(sales, 250)}}, "manual");
  ASSERT_TRUE(entry) << failure(entry);
  EXPECT_FALSE(books.conn.in_transaction());
  auto reversal = ledger::void_journal_entry(books.conn, *entry);
  ASSERT_TRUE(reversal) << failure(reversal);

  auto voided = ledger::get_journal_entry(books.conn, *entry);
  EXPECT_EQ(voided->voided_by, *reversal);
  EXPECT_EQ(voided->reverses, std::nullopt);
  EXPECT_EQ(voided->memo, "Cash sale");
  auto mirror = ledger::get_journal_entry(books.conn, *reversal);
  EXPECT_EQ(mirror->source, "manual_void");
  EXPECT_EQ(mirror->reverses, *entry);
  EXPECT_EQ(mirror->voided_by, std::nullopt);
  EXPECT_EQ(mirror->memo, "Void: Cash sale");

  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, *entry)), "This entry has been voided.");
  EXPECT_EQ(
      failure(ledger::update_journal_entry(books.conn, *entry, {"2024-08-01", "", {debit(cash, 1), credit(sales, 1)}})),
      "This entry has been voided.");
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, *reversal)),
            "This entry voids entry #" + std::to_string(*entry) + ", so it can't be voided.");
  EXPECT_EQ(failure(ledger::update_journal_entry(books.conn, *reversal,
                                                 {"2024-08-01", "", {debit(cash, 1), credit(sales, 1)}})),
            "This entry voids entry #" + std::to_string(*entry) + ", so it can't be changed.");
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries"), 2);
}

TEST(ManualEntries, ChangeableOnlyWhenManualUnlockedAndUnticked) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), chequing = books.account("1010");
  const auto invoice_entry = *books.post({"2024-08-01", "", {debit(cash, 5), credit(sales, 5)}}, "invoice", 4);
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, invoice_entry)),
            "This entry was made by another part of the program, so it can't be voided here. Change or void the "
            "record that made it instead.");
  EXPECT_EQ(failure(ledger::update_journal_entry(books.conn, invoice_entry,
                                                 {"2024-08-01", "", {debit(cash, 5), credit(sales, 5)}})),
            "This entry was made by another part of the program, so it can't be changed here. Change or void the "
            "record that made it instead.");
  // A manual_void whose voided entry is gone names entry 0; one pointing at 9 names 9.
  const auto orphan = *books.post({"2024-08-01", "", {debit(cash, 5), credit(sales, 5)}}, "manual_void", std::nullopt);
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, orphan)),
            "This entry voids entry #0, so it can't be voided.");
  const auto nine = *books.post({"2024-08-01", "", {debit(cash, 5), credit(sales, 5)}}, "manual_void", 9);
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, nine)), "This entry voids entry #9, so it can't be voided.");
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, 12345)), "That journal entry doesn't exist.");
  EXPECT_EQ(failure(ledger::get_journal_entry(books.conn, 12345)), "That journal entry doesn't exist.");

  // Locked: readable and listed, but neither changed nor voided, nor moved into the locked period.
  const auto early = books.post_sale("2024-06-30", 100);
  const auto late = books.post_sale("2024-09-15", 100);
  books.lock("2024-06-30");
  EXPECT_TRUE(ledger::get_journal_entry(books.conn, early));
  EXPECT_EQ(failure(ledger::void_journal_entry(books.conn, early)), locked_2024_06_30("2024-06-30"));
  EXPECT_EQ(
      failure(ledger::update_journal_entry(books.conn, early, {"2024-09-01", "", {debit(cash, 5), credit(sales, 5)}})),
      locked_2024_06_30("2024-06-30"));
  EXPECT_EQ(
      failure(ledger::update_journal_entry(books.conn, late, {"2024-06-01", "", {debit(cash, 5), credit(sales, 5)}})),
      locked_2024_06_30("2024-06-01"));
  // Validation of the new content comes before the check of its date.
  EXPECT_EQ(failure(ledger::update_journal_entry(books.conn, late, {"2024-06-01", "", {debit(cash, 5)}})),
            "A journal entry needs at least two lines.");

  // A line ticked in a draft reconciliation holds the entry fast.
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
                         "opening_balance_cents) VALUES (?1, '2024-09-30', 0, 0)",
                         chequing));
  const auto reconciliation = books.conn.last_insert_rowid();
  const auto ticked = *books.post({"2024-09-20", "", {debit(cash, 5), credit(chequing, 5)}}, "manual");
  ASSERT_TRUE(
      books.conn.execute("UPDATE journal_lines SET reconciliation_id = ?1 WHERE entry_id = ?2 AND account_id = ?3",
                         reconciliation, ticked, chequing));
  EXPECT_EQ(
      failure(ledger::void_journal_entry(books.conn, ticked)),
      "This entry is ticked in the reconciliation of 1010 \u00b7 Chequing Account (statement dated 2024-09-30), so "
      "it can't be voided. Untick it there first (or undo that reconciliation).");

  // Moving the lock date back reopens the period.
  books.lock("2024-01-31");
  EXPECT_TRUE(ledger::void_journal_entry(books.conn, early));
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries WHERE source = 'manual_void'"), 3);
}

TEST(ManualEntries, UpdateRewritesInPlaceAndRollsBackOnFailure) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000"), rent = books.account("6100");
  const auto entry = books.post_sale("2024-08-01", 100, "Before");
  ASSERT_TRUE(ledger::update_journal_entry(
      books.conn, entry, {"2024-08-02", "  After ", {debit(rent, 70, " r "), debit(cash, 30), credit(sales, 100)}}));
  auto read = ledger::get_journal_entry(books.conn, entry);
  EXPECT_EQ(read->id, entry);
  EXPECT_EQ(read->date, "2024-08-02");
  EXPECT_EQ(read->memo, "After");
  EXPECT_EQ(read->source, "manual");
  ASSERT_EQ(read->lines.size(), 3u);
  EXPECT_EQ(read->lines[0].account_number, "6100");
  EXPECT_EQ(read->lines[0].account_name, "Rent");
  EXPECT_EQ(read->lines[0].description, "r");

  EXPECT_EQ(
      failure(ledger::update_journal_entry(books.conn, entry, {"2024-08-03", "x", {debit(cash, 5), credit(sales, 4)}})),
      "Debits ($0.05) and credits ($0.04) must be equal.");
  EXPECT_FALSE(books.conn.in_transaction());
  EXPECT_EQ(ledger::get_journal_entry(books.conn, entry)->memo, "After");
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_lines"), 3);
}

TEST(ManualEntries, ListByDateRangeWithLinesInOrder) {
  Books books;
  const auto cash = books.account("1000"), sales = books.account("4000");
  const auto b = books.post_sale("2024-02-10", 200, "b");
  const auto a = books.post_sale("2024-01-31", 100, "a");
  const auto c = books.post_sale("2024-02-10", 300, "c");
  books.post_sale("2024-03-01", 400, "d");
  auto voided = ledger::void_journal_entry(books.conn, b);
  ASSERT_TRUE(voided);

  auto listed = ledger::list_journal_entries(books.conn, "2024-01-31", "2024-02-10");
  ASSERT_TRUE(listed);
  std::vector<std::int64_t> ids;
  for (const auto& e : *listed) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{a, b, c, *voided}));
  EXPECT_EQ((*listed)[1].voided_by, *voided);
  EXPECT_EQ((*listed)[3].reverses, b);
  for (const auto& e : *listed) {
    ASSERT_EQ(e.lines.size(), 2u) << e.id;
    EXPECT_EQ(e.lines[0].account_id, cash);
    EXPECT_EQ(e.lines[1].account_id, sales);
  }
  EXPECT_EQ(listed->back().lines[0].credit_cents, 200);
  EXPECT_EQ(listed->back().lines[1].debit_cents, 200);

  EXPECT_TRUE(ledger::list_journal_entries(books.conn, "2024-03-02", "2024-01-01")->empty());
  EXPECT_TRUE(ledger::list_journal_entries(books.conn, "2025-01-01", "2025-12-31")->empty());
  EXPECT_EQ(ledger::list_journal_entries(books.conn, "", "9999")->size(), 5u);
}
