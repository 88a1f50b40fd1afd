// Payments through create_in with a processor's fee, what stays as it was when one is refused,
// and the links collected after a payment is committed.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/payments.hpp"

using namespace sales_tests;
namespace payments = sales::payments;

namespace {

// Members are initialised in the order they are declared, so books must stay first and acme must
// come before invoice, which is posted to that customer.
struct Receipts {
  Books books;
  std::int64_t acme = books.customer("Acme");
  std::int64_t invoice = books.posted(acme, "2025-03-01", 10000);
  std::int64_t fees = books.account("6150");

  payments::PaymentInput input(std::int64_t cents, std::vector<payments::Allocation> allocations = {}) {
    return {acme, "2025-03-15", books.chequing, cents, "", "", std::move(allocations)};
  }
  // create_in writes through the connection it is given, so this helper supplies the transaction
  // that undoes a refused payment.
  Result<std::int64_t> create_in(const payments::PaymentInput& in, std::optional<payments::Fee> fee,
                                 std::optional<std::string> session = std::nullopt) {
    return db::in_transaction(books.conn, [&](db::Connection& c) { return payments::create_in(c, in, fee, session); });
  }
  // A text to compare before and after a refusal. COUNT(fee_account_id) skips nulls, so "2/1"
  // would mean two payments, one of them with a fee account.
  std::string everything() {
    return books.snapshot() + books.text("SELECT COUNT(*) || '/' || COUNT(fee_account_id) FROM customer_payments") +
           books.text("SELECT COUNT(*) FROM ar_allocations");
  }
};

}  // namespace

// The customer is credited with the full 10000 while the bank receives 9710 and 290 goes to the
// fee account, so the invoice is settled in full despite the fee.
TEST(Payments, AFeeIsItsOwnLineAndAZeroFeeStillKeepsItsAccount) {
  Receipts r;
  auto id = r.create_in(r.input(10000, {{r.invoice, 10000}}), payments::Fee{290, r.fees}, "cs_test_1");
  ASSERT_TRUE(id) << failure(id);
  auto entry = r.books.count("SELECT journal_entry_id FROM customer_payments WHERE id = " + std::to_string(*id));
  EXPECT_EQ(r.books.lines_of(entry),
            (std::vector<StoredLine>{
                {"1010", "Acme", 9710, 0}, {"6150", "Payment processing fee", 290, 0}, {"1100", "Acme", 0, 10000}}));
  // The payment and its journal entry point at each other, so both directions are checked.
  EXPECT_EQ(r.books.count("SELECT source_id FROM journal_entries WHERE id = " + std::to_string(entry)), *id);
  auto detail = payments::get(r.books.conn, *id);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->payment.fee_cents, 290);
  EXPECT_TRUE(detail->payment.from_stripe);
  // The allocation takes the payment's date, not the invoice's.
  EXPECT_EQ(r.books.text("SELECT date FROM ar_allocations"), "2025-03-15");

  auto zero_fee = r.create_in(r.input(500), payments::Fee{0, r.fees}, "cs_test_2");
  ASSERT_TRUE(zero_fee) << failure(zero_fee);
  auto zero_entry =
      r.books.count("SELECT journal_entry_id FROM customer_payments WHERE id = " + std::to_string(*zero_fee));
  // A fee of zero adds no line to the entry, leaving the bank and receivable lines, though the
  // payment row still records the account.
  EXPECT_EQ(r.books.lines_of(zero_entry).size(), 2u);
  EXPECT_EQ(r.books.count("SELECT fee_account_id FROM customer_payments WHERE id = " + std::to_string(*zero_fee)),
            r.fees);

  // The same Checkout Session twice breaks its uniqueness and leaves nothing behind.
  const auto before = r.everything();
  EXPECT_NE(failure(r.create_in(r.input(500), payments::Fee{0, r.fees}, "cs_test_2")), "");
  EXPECT_EQ(r.everything(), before);
}

// A fee equal to the payment is refused, as is a negative one. Without an amount, the payment is
// taken from its allocations, so a fee of 10000 against an allocation of 10000 fails too. In the
// last case 10000 + INT64_MAX would overflow, and the answer has to be the invoice's remaining
// $100.00.
TEST(Payments, RefusalsWriteNothing) {
  Receipts r;
  auto second = r.books.posted(r.acme, "2025-03-01", 10000);
  const auto before = r.everything();
  struct Case {
    std::optional<std::int64_t> amount;
    std::vector<payments::Allocation> allocations;
    std::optional<std::int64_t> fee;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1000, {}, 1000, "The fee must be less than the payment."},
      {1000, {}, -1, "The fee must be less than the payment."},
      {std::nullopt, {{r.invoice, 10000}}, 10000, "The fee must be less than the payment."},
      {std::nullopt,
       {{r.invoice, 10000}, {second, INT64_MAX}},
       std::nullopt,
       "Invoice INV-1002 only has $100.00 left to pay."},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto in = r.input(0, c.allocations);
    // Replaces the 0 passed above, so that a case can leave the amount out altogether.
    in.amount_cents = c.amount;
    std::optional<payments::Fee> fee;
    if (c.fee) fee = payments::Fee{*c.fee, r.fees};
    EXPECT_EQ(failure(r.create_in(in, fee)), c.message) << i;
  }
  // A lock date refuses the entry after the row checks; the rollback leaves nothing.
  r.books.lock("2025-03-31");
  EXPECT_NE(failure(payments::create(r.books.conn, r.input(100, {{r.invoice, 100}}))), "");
  EXPECT_EQ(r.everything(), before);
}

// The payment of 12000 settles the first invoice and leaves 2000 of the second's 4000 open, so one
// link is returned. The allocation of 0 to an id that doesn't exist neither refuses the payment
// nor adds a link.
TEST(Payments, TheLinksToTurnOffComeFromWhatWasRecordedAndAFailureGivesNone) {
  Receipts r;
  auto second = r.books.posted(r.acme, "2025-03-01", 4000);
  ASSERT_TRUE(r.books.conn.execute("UPDATE invoices SET stripe_link_id = 'plink_' || id"));
  auto id = payments::create(r.books.conn, r.input(12000, {{r.invoice, 10000}, {second, 2000}, {99999, 0}}));
  ASSERT_TRUE(id) << failure(id);
  // Only the invoice left fully paid.
  EXPECT_EQ(payments::links_paid_up_by(r.books.conn, *id),
            std::vector<std::string>{"plink_" + std::to_string(r.invoice)});
  // Without this view the lookup fails. The payment is already committed by then, so the result is
  // an empty list and not an error.
  ASSERT_TRUE(r.books.conn.execute("DROP VIEW effective_ar_allocations"));
  EXPECT_EQ(payments::links_paid_up_by(r.books.conn, *id), std::vector<std::string>());
}
