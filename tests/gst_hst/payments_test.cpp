/*
 * Checks how GST/HST payments, refunds and instalments are recorded, voided and listed, down to
 * the journal lines and stored rows. Each test builds its own books, in which two quarters are
 * posted and filed, so Q1 starts with 7800 owing and Q2 with a refund of 14300. Money then goes in
 * through record_payment, and the result is read back with SQL, through a helper or through the
 * listing. A return has to be live before money can be attached to it, and a live payment has to
 * be voided before its return can be.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "gst_hst/payments.hpp"
#include "gst_hst/returns.hpp"

using namespace gst_tests;

namespace {

// Holds the ids of the two filed returns in q1 and q2. An id stays 0 if its filing fails, so no
// empty result is dereferenced.
struct Filed : Books {
  std::int64_t q1 = 0, q2 = 0;
  // Entries are posted first because filing takes its amounts from what is in the books at that
  // moment. The check is an EXPECT because gtest's ASSERT macros can't be used in a constructor.
  Filed() {
    post_two_quarters();
    auto first = gst_hst::file(conn, {"2025-01-01", "2025-03-31", "2025-04-15"});
    auto second = gst_hst::file(conn, {"2025-04-01", "2025-06-30", "2025-07-15"});
    EXPECT_TRUE(first && second);
    q1 = first ? *first : 0;
    q2 = second ? *second : 0;
  }

  struct Posted {
    std::string memo, source;
    std::int64_t source_id = 0;
    std::vector<StoredLine> lines;
  };
  // Follows a payment row to its journal entry: the chosen column gives the entry id, and the head
  // and lines are read by that id. Pass "reversal_entry_id" for the entry made by a void. The
  // column name is joined into the SQL because a bound parameter can stand for a value but not for
  // a column.
  Posted entry_of(std::int64_t payment, const std::string& column = "journal_entry_id") {
    Posted out;
    auto entry = conn.query_int64("SELECT " + column + " FROM gst_hst_payments WHERE id = ?1", payment);
    EXPECT_TRUE(entry);
    if (!entry) return out;
    auto head = conn.query("SELECT memo, source, source_id FROM journal_entries WHERE id = ?1", *entry);
    EXPECT_TRUE(head && *head->step());
    out = {head->text(0), head->text(1), head->int64(2), lines_of(*entry)};
    return out;
  }
};

}  // namespace

// The link and the sign choose wording and direction. With a return, a positive amount is a
// payment and a negative one a refund; without a return it is an instalment whichever sign it has.
// Positive amounts debit 2120 and credit the money account; negative ones swap the sides and post
// the magnitude.
TEST(GstHstPayments, PaymentRefundAndInstalmentPostBetween2120AndTheBank) {
  Filed books;
  auto payment = gst_hst::record_payment(books.conn, {"2025-04-30", books.chequing, 7800, books.q1, ""});
  ASSERT_TRUE(payment) << failure(payment);
  auto posted = books.entry_of(*payment);
  EXPECT_EQ(posted.memo, "GST/HST payment");
  EXPECT_EQ(posted.source, "gst_hst_payment");
  EXPECT_EQ(posted.source_id, *payment);
  EXPECT_EQ(posted.lines,
            (std::vector<StoredLine>{{"2120", "GST/HST payment", 7800, 0}, {"1010", "GST/HST payment", 0, 7800}}));

  // Blanks around the reference are trimmed before it reaches the memo and the row. The entry memo
  // carries the reference in brackets, while the line memos stay plain.
  auto refund = gst_hst::record_payment(books.conn, {"2025-08-05", books.chequing, -14300, books.q2, " 4471 "});
  ASSERT_TRUE(refund) << failure(refund);
  posted = books.entry_of(*refund);
  EXPECT_EQ(posted.memo, "GST/HST refund (4471)");
  EXPECT_EQ(posted.lines,
            (std::vector<StoredLine>{{"2120", "GST/HST refund", 0, 14300}, {"1010", "GST/HST refund", 14300, 0}}));
  // The return's balances are now settled through 2120.
  EXPECT_EQ(books.balance(books.payable), 0);

  auto instalment =
      gst_hst::record_payment(books.conn, {"2025-09-30", books.receivables, 25000, std::nullopt, "\tQ2 "});
  ASSERT_TRUE(instalment) << failure(instalment);
  posted = books.entry_of(*instalment);
  EXPECT_EQ(posted.memo, "GST/HST instalment (Q2)");
  EXPECT_EQ(posted.lines, (std::vector<StoredLine>{{"2120", "GST/HST instalment", 25000, 0},
                                                   {"1100", "GST/HST instalment", 0, 25000}}));
  auto negative = gst_hst::record_payment(books.conn, {"2025-09-30", books.cash, -100, std::nullopt, ""});
  ASSERT_TRUE(negative) << failure(negative);
  EXPECT_EQ(books.entry_of(*negative).lines,
            (std::vector<StoredLine>{{"2120", "GST/HST instalment", 0, 100}, {"1000", "GST/HST instalment", 100, 0}}));

  // The row keeps the sign of the amount, although the journal lines hold magnitudes.
  auto row = books.conn.query(
      "SELECT date, account_id, amount_cents, return_id, reference, voided_at, "
      "reversal_entry_id FROM gst_hst_payments WHERE id = ?1",
      *refund);
  ASSERT_TRUE(row && *row->step());
  EXPECT_EQ(row->text(0), "2025-08-05");
  EXPECT_EQ(row->int64(1), books.chequing);
  EXPECT_EQ(row->int64(2), -14300);
  EXPECT_EQ(row->int64(3), books.q2);
  EXPECT_EQ(row->text(4), "4471");
  EXPECT_TRUE(row->is_null(5));
  EXPECT_TRUE(row->is_null(6));
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_payments WHERE return_id IS NULL AND reference = 'Q2'"), 1);
}

TEST(GstHstPayments, RefusalsInOrderStoreNothing) {
  Filed books;
  const auto rent = books.account("6100");
  const auto inactive = books.cash;
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));
  // Fills Q1's paid total to the 64-bit maximum, so that a further payment of 1 in the cases below
  // would overflow it.
  ASSERT_TRUE(gst_hst::record_payment(books.conn, {"2025-05-01", books.chequing, INT64_MAX, books.q1, ""}));
  // Gives the id of a return that exists but is no longer live. It must be refused with the same
  // message as an id that was never used.
  auto voided = gst_hst::file(books.conn, {"2025-07-01", "2025-09-30", "2025-10-01"});
  ASSERT_TRUE(voided && gst_hst::void_return(books.conn, *voided));
  struct Case {
    gst_hst::PaymentInput input;
    std::string message;
  };
  const std::string bank = "Choose the bank account the money came from or went into.";
  // The third case has both a zero amount and an unknown account, and its message shows that the
  // amount is checked first. INT64_MIN is refused because its magnitude is one more than
  // INT64_MAX, so it can't be posted as a debit or credit.
  const std::vector<Case> cases = {
      {{"2025-02-30", books.chequing, 100, books.q2, ""}, "Enter the date of the payment."},
      {{"", books.chequing, 100, books.q2, ""}, "Enter the date of the payment."},
      {{"2025-08-01", 999999, 0, books.q2, ""}, "Enter the amount."},
      {{"2025-08-01", rent, 100, books.q2, ""}, bank},
      {{"2025-08-01", inactive, 100, books.q2, ""}, bank},
      {{"2025-08-01", 999999, 100, books.q2, ""}, bank},
      {{"2025-08-01", books.chequing, 100, *voided, ""}, "That return isn't filed."},
      {{"2025-08-01", books.chequing, 100, books.q2 + 100, ""}, "That return isn't filed."},
      // The return's paid figure would leave 64 bits; so would the magnitude of the amount.
      {{"2025-08-01", books.chequing, 1, books.q1, ""}, "Amounts are too large."},
      {{"2025-08-01", books.chequing, INT64_MIN, std::nullopt, ""}, "Amounts are too large."},
  };
  // Counted after the setup, which stores rows of its own, so that a refused payment has to leave
  // both tables exactly here.
  const auto payments = books.count("SELECT COUNT(*) FROM gst_hst_payments");
  const auto entries = books.count("SELECT COUNT(*) FROM journal_entries");
  for (const auto& c : cases) {
    EXPECT_EQ(failure(gst_hst::record_payment(books.conn, c.input)), c.message)
        << c.input.date << " " << c.input.amount_cents;
    EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_payments"), payments);
    EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), entries);
  }

  // The lock date itself is closed, so a payment dated on that very day is refused.
  books.lock("2025-07-31");
  EXPECT_EQ(failure(gst_hst::record_payment(books.conn, {"2025-07-31", books.chequing, 100, books.q2, ""})),
            "The books are locked through 2025-07-31, so nothing dated 2025-07-31 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_payments"), payments);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), entries);
}

TEST(GstHstPayments, ALivePaymentHoldsItsReturnUntilVoided) {
  Filed books;
  auto payment = gst_hst::record_payment(books.conn, {"2025-04-30", books.chequing, 7800, books.q1, "4471"});
  ASSERT_TRUE(payment);
  EXPECT_EQ(failure(gst_hst::void_return(books.conn, books.q1)),
            "A payment or refund is recorded for this return. Void it first.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns WHERE voided_at IS NULL"), 2);

  ASSERT_TRUE(gst_hst::void_payment(books.conn, *payment));
  // The reversal swaps debit and credit on each line and keeps the line memos; the entry memo
  // gains the "Void: " prefix. source_id still points at the payment, not at the original entry.
  auto reversal = books.entry_of(*payment, "reversal_entry_id");
  EXPECT_EQ(reversal.memo, "Void: GST/HST payment (4471)");
  EXPECT_EQ(reversal.source, "gst_hst_payment_void");
  EXPECT_EQ(reversal.source_id, *payment);
  EXPECT_EQ(reversal.lines,
            (std::vector<StoredLine>{{"2120", "GST/HST payment", 0, 7800}, {"1010", "GST/HST payment", 7800, 0}}));
  // The voided row is kept, which lets a second attempt be told apart from an unknown id.
  EXPECT_EQ(failure(gst_hst::void_payment(books.conn, *payment)), "This payment has already been voided.");
  EXPECT_EQ(failure(gst_hst::void_payment(books.conn, *payment + 100)), "Payment not found.");

  // Only voided payments remain: the return can go.
  EXPECT_TRUE(gst_hst::void_return(books.conn, books.q1));

  // A payment dated on or before the lock date can't be voided.
  auto locked = gst_hst::record_payment(books.conn, {"2025-08-01", books.chequing, -14300, books.q2, ""});
  // The refund has to be recorded while its date is still open; the lock is moved over it
  // afterwards.
  ASSERT_TRUE(locked);
  books.lock("2025-08-01");
  EXPECT_EQ(failure(gst_hst::void_payment(books.conn, *locked)),
            "The books are locked through 2025-08-01, so nothing dated 2025-08-01 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_payments WHERE voided_at IS NULL"), 1);
}

// Both bounds are inclusive: 01-01 and 12-31 are listed, 2024-12-31 is not. Within one date the
// payment recorded later comes first.
TEST(GstHstPayments, ListingTakesBothBoundsNewestFirstWithVoidedOnes) {
  Filed books;
  // Returns 0 after a recorded failure. ASSERT macros need a function returning void, so this
  // lambda uses EXPECT.
  auto id = [&](gst_hst::PaymentInput input) {
    auto recorded = gst_hst::record_payment(books.conn, input);
    EXPECT_TRUE(recorded) << failure(recorded);
    return recorded ? *recorded : 0;
  };
  const auto before = id({"2024-12-31", books.chequing, 100, std::nullopt, ""});
  const auto first_day = id({"2025-01-01", books.chequing, 200, std::nullopt, "A"});
  const auto same_day_1 = id({"2025-04-30", books.chequing, 7800, books.q1, ""});
  const auto same_day_2 = id({"2025-04-30", books.cash, -50, std::nullopt, ""});
  const auto last_day = id({"2025-12-31", books.chequing, -14300, books.q2, "R"});
  ASSERT_TRUE(gst_hst::void_payment(books.conn, same_day_1));
  (void)before;

  auto listed = gst_hst::payments(books.conn, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(listed) << failure(listed);
  std::vector<std::int64_t> ids;
  for (const auto& p : *listed) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{last_day, same_day_2, same_day_1, first_day}));
  // Positions follow the order just checked: 0 is the refund, 1 the cash instalment, 2 the voided
  // payment. period_end belongs to the linked return, so the instalment has none.
  const auto& refund = (*listed)[0];
  EXPECT_EQ(refund.date, "2025-12-31");
  EXPECT_EQ(refund.account_name, "Chequing Account");
  EXPECT_EQ(refund.amount_cents, -14300);
  EXPECT_EQ(refund.return_id, books.q2);
  EXPECT_EQ(refund.period_end, "2025-06-30");
  EXPECT_EQ(refund.reference, "R");
  EXPECT_FALSE(refund.voided);
  EXPECT_TRUE((*listed)[2].voided);
  EXPECT_FALSE((*listed)[1].return_id);
  EXPECT_FALSE((*listed)[1].period_end);
  EXPECT_EQ((*listed)[1].account_name, "Cash on Hand");

  // Reversed bounds are not an error; no date can meet both, so the list is empty.
  auto empty = gst_hst::payments(books.conn, "2025-12-31", "2025-01-01");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}
