/*
 * Exercises the reconcile functions directly on new books, from choosing an account through
 * ticking, adjusting, finishing, undoing and deleting. A typical test posts entries, starts a
 * draft, ticks lines by id and reads the detail back. One sum ties the figures together: the
 * difference is the statement balance less the opening balance less the cleared lines, and
 * finishing needs it to be zero. Refusals are compared by their exact message, often followed by a
 * check that nothing was stored.
 */
#include <gtest/gtest.h>

#include <limits>

#include "books.hpp"

using reconcile_test::Books;
using reconcile_test::line_ids;
using reconcile_test::message;

TEST(Reconcile, OffersAssetsAndNonSystemLiabilitiesOnly) {
  Books books;
  // 1000 can be reconciled while it is active, as the inactive-account undo test further down
  // does, so its absence from the list here comes from this flag.
  books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '1000'").value();
  auto accounts = reconcile::accounts(books.conn);
  ASSERT_TRUE(accounts);
  std::vector<std::string> numbers;
  for (const auto& a : *accounts) numbers.push_back(a.number);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  auto has = [&](const std::string& n) { return std::find(numbers.begin(), numbers.end(), n) != numbers.end(); };
  // Being a liability is not enough to be offered: 2400, 2500 and 2700 are listed, while 2000,
  // 2100 and 2200 are not.
  EXPECT_TRUE(has("1010") && has("1100") && has("1200") && has("2400") && has("2500") && has("2700"));
  EXPECT_FALSE(has("1000") || has("2000") || has("2100") || has("2200") || has("3000") || has("6100"));

  // start applies the same rule as the list. An inactive account, an account the list leaves out,
  // an expense account and an unknown id all get one message.
  for (std::string number : {"1000", "2000", "6150"})
    EXPECT_EQ(message(reconcile::start(books.conn, books.account(number), {"2025-01-31", 0})),
              "Choose a bank, cash or credit card account.")
        << number;
  EXPECT_EQ(message(reconcile::start(books.conn, 99999, {"2025-01-31", 0})),
            "Choose a bank, cash or credit card account.");
  auto id = books.start("1010", "2025-01-31", 0);
  // An account holds one draft at a time, so even a later statement date is refused while the
  // first is open.
  EXPECT_EQ(message(reconcile::start(books.conn, books.account("1010"), {"2025-02-28", 0})),
            "This account is already being reconciled. Continue that one, or delete it first.");
  accounts = reconcile::accounts(books.conn);
  for (const auto& a : *accounts)
    if (a.number == "1010") {
      // The list carries the open draft's id, which lets a caller continue it instead of starting
      // another.
      EXPECT_EQ(a.draft_id, id);
    }
  EXPECT_EQ(message(reconcile::get(books.conn, id + 1)), "Reconciliation not found.");
}

TEST(Reconcile, FirstReconciliationOpensAtZeroAndOffersTheOpeningBalanceLines) {
  Books books;
  // The id kept from each helper is that of the 1010 line, since ticking works on journal lines
  // and not on entries.
  auto opening = books.post("2024-12-31", 500000, "1010", "3900", "1010", "Opening balance");
  auto in = books.deposit("2025-01-10", 25000);
  auto out = books.cheque("2025-01-15", 150000);
  auto later = books.deposit("2025-02-03", 9900);
  auto id = books.start("1010", "2025-01-31", 375000);
  auto d = books.detail(id);
  // With no finished reconciliation before it, the opening is zero even though the books already
  // held 500000. That amount is offered as an ordinary line to tick.
  EXPECT_EQ(d.reconciliation.opening_balance_cents, 0);
  EXPECT_EQ(d.reconciliation.status, "draft");
  EXPECT_FALSE(d.reconciliation.is_latest);
  EXPECT_EQ(line_ids(d.lines), (std::vector<std::int64_t>{opening, in, out}));
  EXPECT_EQ(d.lines[0].memo, "Opening balance");
  EXPECT_EQ(d.lines[1].amount_cents, 25000);
  EXPECT_EQ(d.lines[2].amount_cents, -150000);
  EXPECT_EQ(d.cleared_cents, 0);
  EXPECT_EQ(d.difference_cents, 375000);
  // The book balance stops at the statement date: 500000 + 25000 - 150000 = 375000, without the
  // 9900 deposited in February.
  EXPECT_EQ(d.book_balance_cents, 375000);
  EXPECT_TRUE(d.outstanding.empty());

  books.tick(id, {opening, out});
  d = books.detail(id);
  // Ticked so far: 500000 - 150000 = 350000, which leaves 375000 - 350000 = 25000, the $250.00 in
  // the message below.
  EXPECT_EQ(d.cleared_cents, 350000);
  EXPECT_EQ(d.difference_cents, 25000);
  EXPECT_EQ(message(reconcile::finish(books.conn, id)),
            "It's out by $250.00. Tick the entries on the statement until the difference is zero.");
  // A later line shows in a draft only once it is ticked there.
  books.tick(id, {in, later});
  // All four lines are now ticked, so cleared is 350000 + 25000 + 9900 = 384900 and the difference
  // turns negative: 375000 - 384900 = -9900.
  d = books.detail(id);
  EXPECT_EQ(line_ids(d.lines), (std::vector<std::int64_t>{opening, in, out, later}));
  EXPECT_EQ(d.difference_cents, -9900);
  EXPECT_EQ(message(reconcile::finish(books.conn, id)),
            "It's out by -$99.00. Tick the entries on the statement until the difference is zero.");
  // Taking the February line out again brings cleared back to 375000, and only a zero difference
  // lets finish succeed.
  books.tick(id, {later}, false);
  ASSERT_TRUE(reconcile::finish(books.conn, id));
  d = books.detail(id);
  EXPECT_EQ(d.reconciliation.status, "finished");
  EXPECT_TRUE(d.reconciliation.finished_at);
  EXPECT_TRUE(d.reconciliation.is_latest);
  EXPECT_EQ(line_ids(d.lines), (std::vector<std::int64_t>{opening, in, out}));

  // The next one opens at this statement's balance and offers what was left.
  auto next = books.start("1010", "2025-02-28", 384900);
  // The opening 375000 is the finished statement's balance. Lines ticked there are not offered
  // again, so only the February deposit remains, and 375000 + 9900 would meet the new balance of
  // 384900.
  d = books.detail(next);
  EXPECT_EQ(d.reconciliation.opening_balance_cents, 375000);
  EXPECT_EQ(line_ids(d.lines), std::vector<std::int64_t>{later});
}

TEST(Reconcile, AnAccountWithNoLinesIsOutByItsStatementBalance) {
  Books books;
  // Nothing was posted to this account, so the whole statement balance is unexplained: 1234 - 0 -
  // 0 = 1234.
  auto d = books.detail(books.start("2700", "2025-03-31", 1234));
  EXPECT_TRUE(d.lines.empty());
  EXPECT_EQ(d.cleared_cents, 0);
  EXPECT_EQ(d.difference_cents, 1234);
  EXPECT_EQ(d.book_balance_cents, 0);
}

TEST(Reconcile, StatementDatesMustComeAfterTheLatestFinishedOne) {
  Books books;
  auto first = books.start("1010", "2025-01-31", 0);
  // An empty date, a day that does not exist, a month without its leading zero and another date
  // order are all refused; the form must be YYYY-MM-DD.
  for (std::string date : {"", "2025-02-30", "2025-2-28", "31/01/2025"})
    EXPECT_EQ(message(reconcile::update_statement(books.conn, first, {date, 0})), "Enter the statement's closing date.")
        << date;
  // The statement balance is zero and no lines were posted, so there is nothing to reconcile
  // before finishing.
  books.finish_all(first);
  // The finished date itself is refused as well as earlier ones, so a new statement date must be
  // strictly later.
  EXPECT_EQ(message(reconcile::start(books.conn, books.account("1010"), {"2025-01-31", 0})),
            "This account is already reconciled to 2025-01-31. Choose a later statement.");
  EXPECT_EQ(message(reconcile::start(books.conn, books.account("1010"), {"2024-12-31", 0})),
            "This account is already reconciled to 2025-01-31. Choose a later statement.");
  // One day after the finished statement is enough.
  auto second = books.start("1010", "2025-02-01", 0);
  // Changing the date of an existing draft goes through the same rule as starting one, so a draft
  // cannot be moved back behind finished history.
  EXPECT_EQ(message(reconcile::update_statement(books.conn, second, {"2025-01-31", 5})),
            "This account is already reconciled to 2025-01-31. Choose a later statement.");
  ASSERT_TRUE(reconcile::update_statement(books.conn, second, {"2025-02-28", 700}));
  auto d = books.detail(second);
  EXPECT_EQ(d.reconciliation.statement_date, "2025-02-28");
  EXPECT_EQ(d.reconciliation.statement_balance_cents, 700);
  // The opening balance belongs to the previous statement, so editing this one leaves it alone.
  EXPECT_EQ(d.reconciliation.opening_balance_cents, 0);
  // Another account's history does not count.
  EXPECT_TRUE(reconcile::start(books.conn, books.account("2400"), {"2025-01-01", 0}));
}

// Each refused batch contains at least one line that could have been changed by itself. If the
// function applied lines one by one without rolling back, the cleared total would move away from
// 2000.
TEST(Reconcile, ATickBatchIsAllOrNothing) {
  Books books;
  auto a = books.deposit("2025-01-05", 1000);
  auto b = books.deposit("2025-01-06", 2000);
  auto c = books.deposit("2025-01-07", 3000);
  auto card = books.charge("2025-01-08", 4000);
  auto bank = books.start("1010", "2025-01-31", 6000);
  auto other = books.start("2400", "2025-01-31", 4000);
  // Puts the card line in one reconciliation and b in the other, so the cases can name lines that
  // are ticked here, ticked elsewhere or not ticked at all.
  books.tick(other, {card});
  books.tick(bank, {b});
  const std::string refused = "An entry couldn't be changed. Reopen the reconciliation and try again.";
  struct Case {
    std::string name;
    std::vector<std::int64_t> lines;
    bool cleared;
  };
  for (const auto& k : std::vector<Case>{
           {"already ticked here", {a, b, c}, true},
           {"ticked elsewhere", {a, card}, true},
           {"listed twice", {a, c, a}, true},
           {"no such line", {a, 999999}, true},
           {"untick one ticked elsewhere", {b, card}, false},
           {"untick one not ticked", {b, a}, false},
       }) {
    EXPECT_EQ(message(reconcile::set_cleared(books.conn, bank, k.lines, k.cleared)), refused) << k.name;
    auto d = books.detail(bank);
    // Only b is ticked here. A partly applied tick of a would give 3000, and a partly applied
    // untick of b would give 0.
    EXPECT_EQ(d.cleared_cents, 2000) << k.name;
  }
  // The two remaining ticks are b and the card line, so the other reconciliation was not disturbed
  // either.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_lines WHERE reconciliation_id IS NOT NULL"), 2);
  // An empty batch is a success that changes nothing. Ticking a and c then reaches 2000 + 1000 +
  // 3000 = 6000, the statement balance.
  ASSERT_TRUE(reconcile::set_cleared(books.conn, bank, {}, true));
  books.tick(bank, {a, c});
  EXPECT_EQ(books.detail(bank).difference_cents, 0);
}

// The amount is signed as the reconciled account counts it, so the same charge is -1250 on the
// bank account and +1250 on the card. Both become a credit on the reconciled account, and that
// side also picks the default memo: a credit gives "Bank charges", a debit gives "Interest".
TEST(Reconcile, AdjustmentsPostTwoLinesAndTickOnlyTheReconciledAccountsLine) {
  struct Case {
    std::string account;
    std::int64_t amount;
    std::string memo;
    std::string expected_memo;
    std::int64_t account_debit, account_credit;
  };
  for (const auto& k : std::vector<Case>{
           {"1010", -1250, "", "Bank charges", 0, 1250},
           {"1010", 325, "   ", "Interest", 325, 0},
           {"1010", -500, "  Monthly fee ", "Monthly fee", 0, 500},
           {"2400", 1250, "", "Bank charges", 0, 1250},
           {"2400", -800, "", "Interest", 800, 0},
       }) {
    // New books for each case keep the counts below at a single entry.
    Books fresh;
    auto id = fresh.start(k.account, "2025-01-31", 0);
    auto fees = fresh.account("6150");
    auto entry_id = reconcile::add_adjustment(fresh.conn, id, {"2025-01-20", fees, k.amount, k.memo});
    ASSERT_TRUE(entry_id) << entry_id.error().message();
    auto entry = ledger::get_journal_entry(fresh.conn, *entry_id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->source, "reconciliation");
    // A memo of nothing but spaces counts as left out, and a given memo is trimmed.
    EXPECT_EQ(entry->memo, k.expected_memo) << k.account << " " << k.amount;
    ASSERT_EQ(entry->lines.size(), 2u);
    EXPECT_EQ(entry->lines[0].account_number, k.account);
    EXPECT_EQ(entry->lines[0].debit_cents, k.account_debit);
    EXPECT_EQ(entry->lines[0].credit_cents, k.account_credit);
    EXPECT_EQ(entry->lines[1].account_number, "6150");
    EXPECT_EQ(entry->lines[1].description, k.expected_memo);
    // The entry points back to its reconciliation through source_id. With one entry in the books,
    // the query needs no filter.
    EXPECT_EQ(fresh.count("SELECT source_id FROM journal_entries"), id);
    auto d = fresh.detail(id);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_TRUE(d.lines[0].cleared);
    EXPECT_EQ(d.lines[0].amount_cents, k.amount);
    EXPECT_EQ(d.cleared_cents, k.amount);
    // Only the reconciled account's line is ticked. The fees line stays free, since it is not part
    // of this account's statement.
    EXPECT_EQ(fresh.count("SELECT COUNT(*) FROM journal_lines WHERE reconciliation_id IS NOT NULL"), 1);
  }
}

TEST(Reconcile, RefusedAdjustmentsPostAndTickNothing) {
  Books books;
  auto id = books.start("1010", "2025-01-31", 0);
  auto fees = books.account("6150");
  // The insert falls back to an update, so the lock date is set whether or not the company row
  // already exists.
  books.conn
      .execute(
          "INSERT INTO company_info (id, name, locked_through) VALUES (1, 'Test', '2025-01-15') "
          "ON CONFLICT (id) DO UPDATE SET locked_through = excluded.locked_through")
      .value();
  struct Case {
    reconcile::AdjustmentInput input;
    std::string expected;
  };
  // The smallest 64-bit value has no positive counterpart, so it cannot become a debit or credit
  // and must be refused before it is negated. The lock includes its own day, which is why
  // 2025-01-15 fails while the other cases use a date after it.
  for (const auto& k : std::vector<Case>{
           {{"2025-01-20", fees, 0, ""}, "Enter the amount."},
           {{"2025-01-20", books.account("1010"), -100, ""},
            "Choose the account for the other side, such as Bank Charges."},
           {{"2025-01-20", fees, std::numeric_limits<std::int64_t>::min(), ""}, "Amounts are too large."},
           {{"2025-01-15", fees, -100, ""},
            "The books are locked through 2025-01-15, so nothing dated 2025-01-15 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings."},
           {{"2025-1-20", fees, -100, ""}, "Enter a valid date (YYYY-MM-DD)."},
           {{"2025-01-20", 0, -100, ""}, "Line 2: choose an account."},
       })
    EXPECT_EQ(message(reconcile::add_adjustment(books.conn, id, k.input)), k.expected) << k.expected;
  // Also shows that an entry refused by the ledger leaves no half-written rows behind.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 0);
  // The largest amounts still post on either kind of account.
  auto big =
      reconcile::add_adjustment(books.conn, id, {"2025-01-20", fees, std::numeric_limits<std::int64_t>::max(), ""});
  EXPECT_TRUE(big) << big.error().message();
  auto card = books.start("2400", "2025-01-31", 0);
  auto card_big =
      reconcile::add_adjustment(books.conn, card, {"2025-01-20", fees, -std::numeric_limits<std::int64_t>::max(), ""});
  // Minus the largest value is one above the smallest, so its size still fits in 64 bits and can
  // be posted as a debit.
  EXPECT_TRUE(card_big) << card_big.error().message();
}

TEST(Reconcile, ExtremeStatementBalancesAreRefusedNotWrapped) {
  Books books;
  books.deposit("2025-01-05", 1000);
  auto id = books.start("1010", "2025-01-31", std::numeric_limits<std::int64_t>::min());
  // Reading the detail still works at this point, because the smallest value less zero cleared
  // fits. Ticking 1000 pushes the difference below the 64-bit range.
  books.tick(id, {line_ids(books.detail(id).lines)});
  EXPECT_EQ(message(reconcile::get(books.conn, id)), "Amounts are too large.");
  EXPECT_EQ(message(reconcile::finish(books.conn, id)), "Amounts are too large.");
  // The statement can still be corrected while its detail cannot be computed, so the draft is not
  // stuck: 1000 - 1000 = 0 and it finishes.
  ASSERT_TRUE(reconcile::update_statement(books.conn, id, {"2025-01-31", 1000}));
  ASSERT_TRUE(reconcile::finish(books.conn, id));
}

// Every changing call on a finished reconciliation gives the same refusal. Undo is the one way
// back, and the next test covers it.
TEST(Reconcile, FinishedReconciliationsRefuseChangesUntilUndone) {
  Books books;
  auto line = books.deposit("2025-01-05", 1000);
  auto id = books.start("1010", "2025-01-31", 1000);
  books.finish_all(id);
  const std::string finished = "This reconciliation is finished. Undo it to make changes.";
  EXPECT_EQ(message(reconcile::update_statement(books.conn, id, {"2025-02-28", 0})), finished);
  EXPECT_EQ(message(reconcile::set_cleared(books.conn, id, {line}, false)), finished);
  EXPECT_EQ(message(reconcile::add_adjustment(books.conn, id, {"2025-01-20", books.account("6150"), -5, ""})),
            finished);
  EXPECT_EQ(message(reconcile::finish(books.conn, id)), finished);
  EXPECT_EQ(message(reconcile::delete_draft(books.conn, id)), finished);
  // draft looks a reconciliation up for changing, so it tells a finished one apart from one that
  // does not exist.
  EXPECT_EQ(message(reconcile::draft(books.conn, id)), finished);
  EXPECT_EQ(message(reconcile::draft(books.conn, id + 5)), "Reconciliation not found.");
}

TEST(Reconcile, OnlyTheLatestFinishedOneCanBeUndoneAndOnlyWithoutADraft) {
  Books books;
  books.deposit("2025-01-05", 1000);
  auto jan = books.start("1010", "2025-01-31", 1000);
  books.finish_all(jan);
  books.deposit("2025-02-05", 500);
  // The new statement carries on from January: 1000 opening + 500 deposited = 1500.
  auto feb = books.start("1010", "2025-02-28", 1500);
  const std::string only_latest = "Only the most recent reconciliation can be undone.";
  EXPECT_EQ(message(reconcile::undo(books.conn, feb)), only_latest);  // a draft
  // January is the latest finished one here, yet undoing it would leave the account with two
  // drafts, so the open draft must go first.
  EXPECT_EQ(message(reconcile::undo(books.conn, jan)), "Delete the reconciliation in progress for this account first.");
  books.finish_all(feb);
  // Once February is finished, January is refused for a different reason: February's opening
  // balance rests on it.
  EXPECT_EQ(message(reconcile::undo(books.conn, jan)), only_latest);
  EXPECT_EQ(message(reconcile::undo(books.conn, 4242)), "Reconciliation not found.");

  auto history = reconcile::history(books.conn, books.account("1010"));
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 2u);
  // History runs from newest to oldest, with the latest mark on the first one only.
  EXPECT_EQ((*history)[0].id, feb);
  EXPECT_TRUE((*history)[0].is_latest);
  EXPECT_FALSE((*history)[1].is_latest);

  ASSERT_TRUE(reconcile::undo(books.conn, feb));
  auto d = books.detail(feb);
  EXPECT_EQ(d.reconciliation.status, "draft");
  EXPECT_FALSE(d.reconciliation.finished_at);
  EXPECT_EQ(d.cleared_cents, 500);  // reopened exactly as it was finished
  EXPECT_EQ(d.reconciliation.opening_balance_cents, 1000);
  // With February a draft again, January is once more the latest finished one, and history, which
  // leaves drafts out, shrinks to one.
  EXPECT_TRUE((*reconcile::get_reconciliation(books.conn, jan)).is_latest);
  EXPECT_EQ(reconcile::history(books.conn, books.account("1010"))->size(), 1u);
}

// The accounts list leaves inactive accounts out, so undo must find the draft without relying on
// that list. Both reconciliations are started before the account is switched off, because start
// refuses an inactive one.
TEST(Reconcile, UndoFindsTheDraftOfAnAccountMadeInactive) {
  Books books;
  auto jan = books.start("1000", "2025-01-31", 0);
  books.finish_all(jan);
  books.start("1000", "2025-02-28", 0);
  books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '1000'").value();
  EXPECT_EQ(message(reconcile::undo(books.conn, jan)), "Delete the reconciliation in progress for this account first.");
}

TEST(Reconcile, DeletingADraftKeepsItsAdjustmentPostedAndUnticked) {
  Books books;
  auto line = books.deposit("2025-01-05", 1000);
  auto id = books.start("1010", "2025-01-31", 0);
  books.tick(id, {line});
  auto entry_id = reconcile::add_adjustment(books.conn, id, {"2025-01-31", books.account("6150"), -1500, ""});
  ASSERT_TRUE(entry_id);
  ASSERT_TRUE(reconcile::delete_draft(books.conn, id));
  EXPECT_EQ(message(reconcile::get_reconciliation(books.conn, id)), "Reconciliation not found.");
  // Deleting the draft releases both of its lines, the deposit and the adjustment's bank line, so
  // no line points at a reconciliation that is gone.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_lines WHERE reconciliation_id IS NOT NULL"), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source = 'reconciliation'"), 1);
  // Its bank line is offered to the next reconciliation like any other.
  auto next = books.start("1010", "2025-01-31", 0);
  // The deposit and the adjustment are both offered again. The same statement date is accepted,
  // because a deleted draft leaves no finished date behind.
  EXPECT_EQ(books.detail(next).lines.size(), 2u);
}

TEST(Reconcile, AnOlderFinishedOneListsAsOutstandingWhatLaterOnesTicked) {
  Books books;
  auto a = books.deposit("2025-01-05", 1000);
  auto b = books.cheque("2025-01-20", 300);  // clears the bank in February
  auto c = books.deposit("2025-02-10", 200);
  auto jan = books.start("1010", "2025-01-31", 1000);
  books.tick(jan, {a});
  ASSERT_TRUE(reconcile::finish(books.conn, jan));
  auto d = books.detail(jan);
  EXPECT_EQ(line_ids(d.lines), std::vector<std::int64_t>{a});
  EXPECT_EQ(line_ids(d.outstanding), std::vector<std::int64_t>{b});
  EXPECT_EQ(d.outstanding[0].amount_cents, -300);
  // The book balance includes the cheque the bank had not yet seen: 1000 - 300 = 700, against 1000
  // on the statement.
  EXPECT_EQ(d.book_balance_cents, 700);

  // The cheque clears now: 1000 opening - 300 + 200 = 900. January's detail must keep showing it
  // as outstanding, since it had not cleared by that statement.
  auto feb = books.start("1010", "2025-02-28", 900);
  books.tick(feb, {b, c});
  d = books.detail(jan);
  // c is dated after January's statement, so it does not appear there, though the same draft
  // ticked it.
  ASSERT_EQ(line_ids(d.outstanding), std::vector<std::int64_t>{b});
  EXPECT_FALSE(d.outstanding[0].cleared);  // ticked by the draft
  ASSERT_TRUE(reconcile::finish(books.conn, feb));
  d = books.detail(jan);
  ASSERT_EQ(line_ids(d.outstanding), std::vector<std::int64_t>{b});
  EXPECT_FALSE(d.outstanding[0].cleared);  // ticked by a later finished one
  EXPECT_TRUE(books.detail(feb).outstanding.empty());
}

// On a liability a credit counts as positive and a debit as negative, the reverse of an asset. The
// charge adds 5000, the payment takes off 2000, and 3000 is owing.
TEST(Reconcile, ALiabilityCountsWhatIsOwing) {
  Books books;
  auto charge = books.charge("2025-03-03", 5000);
  auto payment = books.post("2025-03-20", 2000, "2400", "1010", "2400");
  auto id = books.start("2400", "2025-03-31", 3000);
  auto d = books.detail(id);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].line_id, charge);
  EXPECT_EQ(d.lines[0].amount_cents, 5000);
  EXPECT_EQ(d.lines[1].line_id, payment);
  EXPECT_EQ(d.lines[1].amount_cents, -2000);
  EXPECT_EQ(d.book_balance_cents, 3000);
  EXPECT_EQ(d.reconciliation.account_type, "liability");
  books.finish_all(id);
  EXPECT_EQ(books.detail(id).difference_cents, 0);
}

TEST(Reconcile, ATickedEntryCanBeNeitherChangedNorVoidedInTheJournal) {
  Books books;
  auto line = books.deposit("2025-01-05", 1000);
  auto entry_id = *books.conn.query_int64("SELECT entry_id FROM journal_lines WHERE id = ?1", line);
  // A second entry that is never ticked shows that the check looks at the entry's own lines and
  // not at the account as a whole.
  auto untouched = books.deposit("2025-01-06", 1000);
  auto untouched_entry = *books.conn.query_int64("SELECT entry_id FROM journal_lines WHERE id = ?1", untouched);
  auto id = books.start("1010", "2025-01-31", 1000);
  books.tick(id, {line});

  auto label = reconcile::ticked_label(books.conn, entry_id);
  ASSERT_TRUE(label);
  EXPECT_EQ(*label, "1010 \u00b7 Chequing Account (statement dated 2025-01-31)");
  EXPECT_TRUE(*reconcile::entry_is_ticked(books.conn, entry_id));
  EXPECT_FALSE(*reconcile::entry_is_ticked(books.conn, untouched_entry));

  auto entry = *ledger::get_journal_entry(books.conn, entry_id);
  ledger::NewJournalEntry changed{"2025-01-07", "Changed", {}};
  // The original lines are copied unchanged, so the entry balances and the tick is the only reason
  // for the refusal. The same value is accepted at the end, once the line is unticked.
  for (const auto& l : entry.lines)
    changed.lines.push_back({l.account_id, l.description, l.debit_cents, l.credit_cents});
  const std::string ticked =
      "This entry is ticked in the reconciliation of 1010 \u00b7 Chequing Account (statement dated "
      "2025-01-31), so it can't be ";
  EXPECT_EQ(message(ledger::update_journal_entry(books.conn, entry_id, changed)),
            ticked + "changed. Untick it there first (or undo that reconciliation).");
  EXPECT_EQ(message(ledger::void_journal_entry(books.conn, entry_id)),
            ticked + "voided. Untick it there first (or undo that reconciliation).");
  // Unticked, the entry can be changed again.
  books.tick(id, {line}, false);
  EXPECT_TRUE(ledger::update_journal_entry(books.conn, entry_id, changed));
}
