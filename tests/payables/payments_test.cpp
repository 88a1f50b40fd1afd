// Bill payments and vendor refunds through the functions the commands call.
#include <gtest/gtest.h>

#include <functional>

#include "books.hpp"
#include "payables/allocations.hpp"
#include "payables/payments.hpp"
#include "support/table_rows.hpp"

using namespace payables_tests;
using payables::payments::Allocation;
using payables::payments::PaymentInput;
namespace payments = payables::payments;
namespace allocations = payables::allocations;

namespace {

// The initializers run in declaration order, and both bills need acme to exist first. Tests start
// from 6000 open on bill_a and 5000 open on bill_b, which has no number.
struct PaymentBooks : Books {
  std::int64_t acme = vendor("Acme");
  std::int64_t bill_a = post(bill(acme, {line("5000", 6000)}, "INV-7", "2025-03-01"));
  std::int64_t bill_b = post(bill(acme, {line("5000", 5000)}, {}, "2025-03-02"));

  // Without an amount the payment's total is left to the sum of its allocations. With neither, the
  // input is incomplete, which the refusal cases use as their starting point.
  PaymentInput payment(std::vector<Allocation> allocs, std::optional<std::int64_t> amount = {},
                       const std::string& date = "2025-03-10") {
    PaymentInput p;
    p.vendor_id = acme;
    p.date = date;
    p.account_id = account("1010");
    p.amount_cents = amount;
    p.allocations = std::move(allocs);
    return p;
  }
  // A failure is recorded but doesn't stop the test; the 0 returned then stands in for an id.
  std::int64_t create(const PaymentInput& input) {
    auto id = payments::create(conn, input);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
  // The due date equals the note's own date, which is what sorts it ahead of bills that fall due
  // later.
  std::int64_t credit_note(std::int64_t cents, const std::string& date = "2025-03-03") {
    auto input = bill(acme, {line("5000", cents)}, "CN-1", date, date);
    input.is_credit = true;
    return post(input);
  }
  // The lookup can fail, or succeed and find nothing. Both give -1, which no test here expects as
  // an open amount.
  std::int64_t open_of(std::string_view kind, std::int64_t id) {
    auto left = allocations::remaining(conn, kind, id);
    EXPECT_TRUE(left) << failure(left);
    return left && *left ? (*left)->open_cents : -1;
  }
};

// An allocation names either a bill or credit note, or a payment. These two helpers fill one id
// and leave the other empty.
Allocation to_bill(std::int64_t id, std::int64_t cents) { return {id, std::nullopt, cents}; }
Allocation to_payment(std::int64_t id, std::int64_t cents) { return {std::nullopt, id, cents}; }

}  // namespace

TEST(BillPayments, ChequePaysTwoBillsAndVoidReopensThemKeepingTheNumberUsed) {
  PaymentBooks books;
  // The total comes to 6000 + 4000 = 10000, which pays bill_a in full and leaves 1000 open on
  // bill_b.
  auto input = books.payment({to_bill(books.bill_a, 6000), to_bill(books.bill_b, 4000)});
  input.cheque_number = 104;
  // Stored trimmed on the payment, but the entry's memo names the cheque number instead.
  input.reference = "  ignored for the memo  ";
  auto id = books.create(input);
  auto detail = payments::get(books.conn, id);
  ASSERT_TRUE(detail) << failure(detail);
  EXPECT_EQ(detail->payment.amount_cents, 10000);
  EXPECT_EQ(detail->payment.unapplied_cents, 0);
  EXPECT_EQ(detail->payment.reference, "ignored for the memo");
  // Without a memo, both lines carry the vendor's name.
  EXPECT_EQ(books.entry_lines(detail->payment.journal_entry_id),
            (EntryLines{"2000|Acme|10000|0", "1010|Acme|0|10000"}));
  auto memo = books.conn.query("SELECT memo, source, source_id FROM journal_entries WHERE id = ?1",
                               detail->payment.journal_entry_id);
  ASSERT_TRUE(memo && *memo->step());
  EXPECT_EQ(memo->text(0), "Payment to Acme (cheque 104)");
  EXPECT_EQ(memo->text(1), "bill_payment");
  EXPECT_EQ(memo->int64(2), id);
  ASSERT_EQ(detail->applications.size(), 2u);
  EXPECT_EQ(detail->applications[0].label, "Bill #INV-7");
  EXPECT_EQ(detail->applications[1].label, "Bill dated 2025-03-02");
  // The same application seen from the bill's side, where the label describes the payment.
  auto on_bill = allocations::for_document(books.conn, "bill", books.bill_a);
  ASSERT_TRUE(on_bill && on_bill->size() == 1);
  EXPECT_EQ((*on_bill)[0].label, "Payment 2025-03-10 · cheque 104");
  EXPECT_EQ(books.open_of("bill", books.bill_b), 1000);
  // The outer result says whether the lookup worked; the optional inside it is empty when the
  // account has no cheques.
  EXPECT_EQ(*payments::next_cheque_number(books.conn, books.account("1010")), 105);
  EXPECT_EQ(*payments::next_cheque_number(books.conn, books.account("1000")), std::nullopt);

  ASSERT_TRUE(payments::void_payment(books.conn, id));
  EXPECT_EQ(failure(payments::void_payment(books.conn, id)), "This has already been voided.");
  auto voided = payments::get(books.conn, id);
  ASSERT_TRUE(voided);
  EXPECT_EQ(voided->payment.status, "voided");
  // Voiding must not turn the released 10000 into credit that could be applied again, so the
  // unapplied amount stays 0.
  EXPECT_EQ(voided->payment.unapplied_cents, 0);
  EXPECT_FALSE(voided->applications[0].effective);
  EXPECT_EQ(books.open_of("bill", books.bill_a), 6000);
  // The void posts an entry of its own, tied to the payment's id by its source.
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM journal_entries WHERE source = 'bill_payment_void' AND source_id = " +
                      std::to_string(id)),
            1);
  // Cheque 104 stays taken after the void: the next number is still 105, and a new payment using
  // 104 is refused.
  EXPECT_EQ(*payments::next_cheque_number(books.conn, books.account("1010")), 105);
  auto again = books.payment({}, 100);
  again.cheque_number = 104;
  EXPECT_EQ(failure(payments::create(books.conn, again)), "Cheque 104 was already used on 2025-03-10.");
  EXPECT_EQ(failure(payments::void_payment(books.conn, 999)), "Payment not found.");
}

TEST(BillPayments, RefusalsLeaveTheFileAsItWas) {
  PaymentBooks books;
  // Uses up cheque 7 on 2025-03-10 for the repeated-number case below.
  auto used = books.payment({}, 500);
  used.cheque_number = 7;
  books.create(used);
  // Passing false saves the bill without posting it, so it has an id but can't be paid.
  auto draft_id = payables::bills::save(books.conn, books.bill(books.acme, {books.line("5000", 100)}, "D-1"), false);
  ASSERT_TRUE(draft_id);
  auto bob = books.vendor("Bob");
  auto bobs_bill = books.post(books.bill(bob, {books.line("5000", 100)}));
  auto inactive = books.account("1000");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));

  // Each case edits a fresh input from books.payment({}), so cases don't affect one another.
  struct Case {
    std::function<void(PaymentInput&)> change;
    std::string message;
  };
  // The starting input has no amount and no allocations, so the vendor, date and account cases
  // would also fail a later check. Getting their own messages shows that these three are checked
  // first.
  const Case cases[] = {
      {[&](PaymentInput& p) { p.vendor_id = 999; }, "Vendor not found."},
      {[](PaymentInput& p) { p.date = "2025-02-30"; }, "Enter the date of the payment."},
      {[](PaymentInput& p) {
         // The leading space makes the date invalid, and the refund flag changes the wording from
         // payment to refund.
         p.date = " 2025-03-10";
         p.is_refund = true;
       },
       "Enter the date of the refund."},
      {[&](PaymentInput& p) { p.account_id = 999; }, "Choose the bank, cash or credit card account."},
      {[&](PaymentInput& p) { p.account_id = inactive; }, "That account is inactive."},
      {[&](PaymentInput& p) { p.account_id = books.account("2000"); }, "Choose the bank, cash or credit card account."},
      {[&](PaymentInput& p) { p.account_id = books.account("5000"); }, "Choose the bank, cash or credit card account."},
      {[&](PaymentInput& p) {
         // Both ids are set here, and neither in the next case. Exactly one must be.
         p.allocations = {{books.bill_a, 1, 100}};
       },
       "Each amount must be for one bill, credit note or payment."},
      {[&](PaymentInput& p) {
         p.is_refund = true;
         p.allocations = {{std::nullopt, std::nullopt, 100}};
       },
       "Each amount must be for one bill, credit note or payment."},
      {[&](PaymentInput& p) {
         // Refused as a repeat even though 100 + 200 would fit within the bill's 6000.
         p.allocations = {to_bill(books.bill_a, 100), to_bill(books.bill_a, 200)};
       },
       "The same document is listed twice."},
      {[&](PaymentInput& p) { p.allocations = {to_bill(books.bill_a, -100)}; }, "Amounts can't be negative."},
      {[&](PaymentInput& p) {
         // Adding 1 to the largest 64-bit value would overflow, so the sum itself is refused
         // before it is compared with anything.
         p.allocations = {to_bill(books.bill_a, INT64_MAX), to_bill(books.bill_b, 1)};
       },
       "Amounts are too large."},
      {[](PaymentInput& p) { p.amount_cents = 0; },
       "Enter how much you paid, or how much you're paying on at least one bill."},
      {[](PaymentInput& p) { p.is_refund = true; }, "Enter the amount refunded."},
      {[](PaymentInput& p) {
         // A payment may leave money unapplied, but a refund has to be matched in full.
         p.is_refund = true;
         p.amount_cents = 500;
       },
       "Match the whole refund to the credit notes or payments it's for."},
      {[&](PaymentInput& p) {
         // The sum is 6000 + 9000 = 15000 against 10000. The 9000 is also more than bill_b has
         // open, so the total is checked before the single bills.
         p.amount_cents = 10000;
         p.allocations = {to_bill(books.bill_a, 6000), to_bill(books.bill_b, 9000)};
       },
       "The amounts applied add up to $150.00, more than the payment of $100.00."},
      {[](PaymentInput& p) {
         p.amount_cents = 100;
         p.cheque_number = 0;
       },
       "Cheque numbers are whole numbers above zero."},
      {[](PaymentInput& p) {
         p.amount_cents = 100;
         // Taken by the payment created at the top of this test.
         p.cheque_number = 7;
       },
       "Cheque 7 was already used on 2025-03-10."},
      {[&](PaymentInput& p) { p.allocations = {to_bill(books.bill_a, 6001)}; },
       "That's more than the $60.00 still open on the bill."},
      {[&](PaymentInput& p) { p.allocations = {to_bill(bobs_bill, 100)}; }, "The bill is from a different vendor."},
      {[&](PaymentInput& p) { p.allocations = {to_bill(*draft_id, 100)}; },
       "That bill isn't posted, or has been voided."},
      {[&](PaymentInput& p) {
         // One day before bill_a's own date. The later of the payment date and the bill date is
         // the earliest day the two can be matched.
         p.date = "2025-02-28";
         p.allocations = {to_bill(books.bill_a, 100)};
       },
       "It can't be applied before 2025-03-01, the later of the two dates."},
      // The second application is refused after the entry, the row and the first application were written.
      {[&](PaymentInput& p) {
         p.allocations = {to_bill(books.bill_a, 100), to_bill(bobs_bill, 100)};
       },
       "The bill is from a different vendor."},
  };
  // Taken after all the setup, so that each refused case is compared with the same starting state.
  auto before = testing_support::all_rows(books.conn);
  for (const auto& c : cases) {
    auto input = books.payment({});
    c.change(input);
    EXPECT_EQ(failure(payments::create(books.conn, input)), c.message);
    EXPECT_EQ(testing_support::all_rows(books.conn), before) << c.message;
  }
  // Zero amounts are dropped before any check, whatever they name.
  auto zeros = books.payment({{std::nullopt, std::nullopt, 0}, {books.bill_a, 5, 0}, to_bill(books.bill_a, 100)});
  // Only the last allocation survives, so the derived total is 100.
  EXPECT_EQ(payments::get(books.conn, books.create(zeros))->payment.amount_cents, 100);
}

TEST(BillPayments, DepositLeftUnappliedThenAppliedCountsByDateOnlyInOpenItems) {
  PaymentBooks books;
  auto deposit = books.create(books.payment({}, 8000, "2025-03-05"));
  EXPECT_EQ(payments::get(books.conn, deposit)->payment.unapplied_cents, 8000);
  // The zero for bill_b is dropped, so the second mention of that bill isn't a repeat. The rest,
  // 6000 + 2000, uses up the whole deposit.
  allocations::ApplyInput input{
      "2025-03-20", deposit, std::nullopt, {{books.bill_a, 6000}, {books.bill_b, 0}, {books.bill_b, 2000}}};
  ASSERT_TRUE(allocations::apply_to_bills(books.conn, input));
  // This lookup takes no date, so it counts the application whatever its day.
  EXPECT_EQ(books.open_of("payment", deposit), 0);
  // On the 19th the application hasn't happened yet, so the deposit and both bills are open in
  // full.
  auto before = allocations::open_items(books.conn, "2025-03-19", books.acme);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->size(), 3u);
  EXPECT_EQ((*before)[0].kind, "payment");  // due on its own date, before the bills
  EXPECT_EQ((*before)[0].open_cents, -8000);
  // From the 20th the deposit and bill_a are used up and left out, and bill_b shows 5000 - 2000 =
  // 3000.
  auto after = allocations::open_items(books.conn, "2025-03-20", books.acme);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 1u);
  EXPECT_EQ((*after)[0].open_cents, 3000);
}

TEST(Applications, ChecksInOrderAndAllOrNone) {
  PaymentBooks books;
  // Dated 2025-03-03, after bill_a, which the date check below relies on.
  auto credit = books.credit_note(5000);
  auto bob = books.vendor("Bob");
  auto bobs_bill = books.post(books.bill(bob, {books.line("5000", 100)}));
  using allocations::ApplyInput;
  auto apply = [&](ApplyInput in) { return failure(allocations::apply_to_bills(books.conn, in)); };
  // The fields are the date, payment id, credit note id and bills. Setting both sources is refused
  // just like setting neither.
  EXPECT_EQ(apply({"2025-03-10", 1, credit, {{books.bill_a, 1}}}), "Choose the payment or credit note to apply.");
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, std::nullopt, {}}), "Choose the payment or credit note to apply.");
  // A list holding only zeros counts as nothing to apply.
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, 0}}}),
            "Enter how much to apply to at least one bill.");
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, -1}}}),
            "Amounts applied must be more than zero.");
  EXPECT_EQ(apply({"2025-13-01", std::nullopt, credit, {{books.bill_a, 1}}}), "Enter the date it was applied.");
  // An ordinary bill can't be the source, and in the next check a credit note can't be the target.
  // Each gets the message for the role it was given.
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, books.bill_a, {{books.bill_b, 1}}}),
            "That credit note isn't posted, or has been voided.");
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{credit, 1}}}), "That bill isn't posted, or has been voided.");
  // 2025-03-02 is after the bill but before the credit note, so the later of the two dates
  // decides.
  EXPECT_EQ(apply({"2025-03-02", std::nullopt, credit, {{books.bill_a, 1}}}),
            "It can't be applied before 2025-03-03, the later of the two dates.");
  // 6001 is over both limits, and the bill's is reported first. The next check uses 5001, which
  // fits the bill but not the credit note.
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, 6001}}}),
            "That's more than the $60.00 still open on the bill.");
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, 5001}}}),
            "That's more than the $50.00 left on the credit note.");
  auto before = testing_support::all_rows(books.conn);
  // The first row is fine on its own; the second must undo it.
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, 1000}, {bobs_bill, 10}, {books.bill_b, 10}}}),
            "The bill is from a different vendor.");
  // The 3000 in the first row already counts against the credit note when the second is checked,
  // leaving 2000, so 2001 is one cent too many.
  EXPECT_EQ(apply({"2025-03-10", std::nullopt, credit, {{books.bill_a, 3000}, {books.bill_b, 2001}}}),
            "That's more than the $20.00 left on the credit note.");
  EXPECT_EQ(testing_support::all_rows(books.conn), before);

  ASSERT_TRUE(allocations::apply_to_bills(books.conn, {"2025-03-10", std::nullopt, credit, {{books.bill_a, 2000}}}));
  // Credits show as negative open amounts: 5000 less the 2000 applied gives -3000.
  auto items = allocations::open_items(books.conn, allocations::no_date_limit, books.acme);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->front().kind, "credit");  // due on its own date, before the bills
  EXPECT_EQ(items->front().open_cents, -3000);
  auto applied = allocations::for_document(books.conn, "credit", credit);
  ASSERT_TRUE(applied && applied->size() == 1);
  EXPECT_EQ((*applied)[0].label, "Bill #INV-7");
  EXPECT_EQ(failure(allocations::remove(books.conn, 999)), "That application wasn't found.");
  // Removing the application gives the amount back on both sides, the credit note and the bill.
  ASSERT_TRUE(allocations::remove(books.conn, (*applied)[0].id));
  EXPECT_EQ(books.open_of("credit", credit), 5000);
  EXPECT_EQ(books.open_of("bill", books.bill_a), 6000);
}

TEST(VendorRefunds, OfACreditNoteAndOfAPaymentWithTheirVoidRules) {
  PaymentBooks books;
  auto credit = books.credit_note(3000);
  // Pays 7000 against a 6000 bill, so 1000 is left that the vendor can refund.
  auto overpaid = books.create(books.payment({to_bill(books.bill_a, 6000)}, 7000));
  // The refund's amount isn't given either, so it is 3000 + 1000 = 4000, which uses up both
  // sources.
  PaymentInput refund = books.payment({{credit, std::nullopt, 3000}, to_payment(overpaid, 1000)}, {}, "2025-03-15");
  refund.is_refund = true;
  refund.cheque_number = 55;  // ignored on a refund
  refund.reference = "Their cheque 881";
  auto id = books.create(refund);
  auto detail = payments::get(books.conn, id);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->payment.amount_cents, 4000);
  EXPECT_EQ(detail->payment.cheque_number, std::nullopt);
  // The mirror image of a payment: the bank is debited and payables credited.
  EXPECT_EQ(books.entry_lines(detail->payment.journal_entry_id), (EntryLines{"1010|Acme|4000|0", "2000|Acme|0|4000"}));
  ASSERT_EQ(detail->applications.size(), 2u);
  EXPECT_EQ(detail->applications[0].kind, "credit");
  EXPECT_EQ(detail->applications[0].label, "Credit note #CN-1");
  EXPECT_EQ(detail->applications[1].label, "Payment 2025-03-10");
  // The payment was first applied to bill_a, so the refund is the last entry in its list. Its
  // label ends with the reference, as a refund keeps no cheque number.
  auto on_payment = allocations::for_document(books.conn, "payment", overpaid);
  EXPECT_EQ(on_payment->back().label, "Refund 2025-03-15 · Their cheque 881");
  EXPECT_EQ(books.open_of("payment", overpaid), 0);
  // Unmatching would leave refunded money tied to nothing, which the rule that a refund is matched
  // in full forbids.
  EXPECT_EQ(failure(allocations::remove(books.conn, detail->applications[0].id)),
            "A refund can't be unmatched. Void the refund instead.");
  // The order matters: while the refund stands, the payment it draws on can't be voided. Once the
  // refund is voided, the same call succeeds below.
  EXPECT_EQ(failure(payments::void_payment(books.conn, overpaid)),
            "The vendor refunded part of this payment. Void the refund first.");
  ASSERT_TRUE(payments::void_payment(books.conn, id));
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM journal_entries WHERE source = 'vendor_refund_void'"), 1);
  // Voiding the refund makes the credit note's full 3000 available again.
  EXPECT_EQ(books.open_of("credit", credit), 3000);
  ASSERT_TRUE(payments::void_payment(books.conn, overpaid));
  // Voided payments stay in the list, so both are still there.
  auto listed = payments::list(books.conn, books.acme);
  ASSERT_TRUE(listed && listed->size() == 2);
  EXPECT_EQ((*listed)[0].id, id);  // newest first
}

TEST(BillPayments, LockDateRefusesAPaymentAndAVoid) {
  PaymentBooks books;
  // Created before the lock, so that its later void can be refused. The lock covers its own day,
  // for new payments and voids alike.
  auto id = books.create(books.payment({}, 100, "2025-03-10"));
  books.lock("2025-03-10");
  auto before = testing_support::all_rows(books.conn);
  const std::string locked =
      "The books are locked through 2025-03-10, so nothing dated 2025-03-10 can be posted, "
      "changed or voided. To change that period, move the lock date in Settings.";
  EXPECT_EQ(failure(payments::create(books.conn, books.payment({}, 100, "2025-03-10"))), locked);
  EXPECT_EQ(failure(payments::void_payment(books.conn, id)), locked);
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
}

TEST(BillPayments, NextChequeNumberAtTheTopOfTheRangeIsNull) {
  PaymentBooks books;
  auto input = books.payment({}, 100);
  // The next number would be one past the largest 64-bit value.
  input.cheque_number = INT64_MAX;
  books.create(input);
  auto next = payments::next_cheque_number(books.conn, books.account("1010"));
  // Running out of numbers isn't an error: the call succeeds and the optional inside is empty, the
  // same answer as for an account without cheques.
  ASSERT_TRUE(next) << failure(next);
  EXPECT_EQ(*next, std::nullopt);
}
