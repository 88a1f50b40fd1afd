// Applications of payments and credit notes: the checks in order, all-or-nothing batches,
// removal, and each document's list with its labels.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/allocations.hpp"

using namespace sales_tests;
namespace alloc = sales::allocations;

namespace {

// Members are initialized in the order they are declared, so books has to come first and the
// customers before their documents. The invoice and the credit note are the first of their kind,
// which the labels INV-1001 and CN-1001 in the last test depend on.
struct Sales {
  Books books;
  std::int64_t acme = books.customer("Acme");
  std::int64_t other = books.customer("Other");
  std::int64_t invoice = books.posted(acme, "2025-03-01", 15000);
  std::int64_t credit = books.posted(acme, "2025-03-10", 5000, true);
  std::int64_t payment = books.payment(acme, "2025-03-15", 2000, "cheque 118");

  // Gives the error text, or an empty string when the application was stored. The two flags say
  // whether the source is a credit note or a payment, and whether the target is a refund or an
  // invoice.
  std::string apply(const std::string& date, bool from_credit, std::int64_t source, bool to_refund, std::int64_t target,
                    std::int64_t cents) {
    return failure(alloc::apply(books.conn, date, from_credit, source, to_refund, target, cents));
  }
  // There are two layers to unwrap: the call may fail, and it may succeed without a value. Either
  // way the check is reported and -1 returned, so nothing empty is dereferenced.
  std::int64_t left(std::string_view kind, std::int64_t id) {
    auto l = alloc::unapplied(books.conn, kind, id);
    EXPECT_TRUE(l && *l) << kind << id;
    return l && *l ? **l : -1;
  }
};

}  // namespace

TEST(Applications, ChecksInOrder) {
  Sales s;
  auto other_invoice = s.books.posted(s.other, "2025-03-01", 1000);
  auto voided_payment = s.books.payment(s.acme, "2025-03-01", 100);
  s.books.void_payment(voided_payment);
  auto draft =
      sales::invoices::save(s.books.conn, s.books.invoice(s.acme, "2025-03-01", {s.books.line(100, 100)}), false);
  ASSERT_TRUE(draft);

  // Most of the calls below are wrong in several ways at once, and the message shows which check
  // comes first. Here the amount, date and both ids are all bad, and the amount wins.
  EXPECT_EQ(s.apply("nonsense", false, 999, false, 999, 0), "Amounts applied must be more than zero.");
  EXPECT_EQ(s.apply("2025-02-30", false, 999, false, 999, -5), "Amounts applied must be more than zero.");
  EXPECT_EQ(s.apply("2025-02-30", false, 999, false, 999, 5), "Enter the date it was applied.");
  // The source is looked up before the target: 999 doesn't exist either, yet the voided payment is
  // what gets reported.
  EXPECT_EQ(s.apply("2025-04-01", false, voided_payment, false, 999, 5),
            "That payment isn't posted, or has been voided.");
  // An invoice id passed as a credit note is refused, although both kinds of document can be
  // reached by id.
  EXPECT_EQ(s.apply("2025-04-01", true, s.invoice, false, s.invoice, 5),
            "That credit note isn't posted, or has been voided.");
  EXPECT_EQ(s.apply("2025-04-01", true, s.credit, false, *draft, 5), "That invoice isn't posted, or has been voided.");
  // An ordinary payment can't stand in for a refund as the target.
  EXPECT_EQ(s.apply("2025-04-01", true, s.credit, true, s.payment, 5), "That refund isn't posted, or has been voided.");
  EXPECT_EQ(s.apply("2025-04-01", false, s.payment, false, other_invoice, 5),
            "The invoice is for a different customer.");
  // The invoice is dated 2025-03-01 and the credit note 2025-03-10, so the 5th is too early. The
  // 10th itself is allowed, as the calls below show.
  EXPECT_EQ(s.apply("2025-03-05", true, s.credit, false, s.invoice, 5),
            "It can't be applied before 2025-03-10, the later of the two dates.");
  // 15001 is too much for the invoice and for the credit note's 5000; the invoice is checked
  // first.
  EXPECT_EQ(s.apply("2025-03-10", true, s.credit, false, s.invoice, 15001),
            "That's more than the $150.00 still open on the invoice.");
  EXPECT_EQ(s.apply("2025-03-10", true, s.credit, false, s.invoice, 5001),
            "That's more than the $50.00 left on the credit note.");
  EXPECT_EQ(s.books.count("SELECT COUNT(*) FROM ar_allocations"), 0);

  EXPECT_EQ(s.apply("2025-03-10", true, s.credit, false, s.invoice, 5000), "");
  EXPECT_EQ(s.apply("2025-03-15", false, s.payment, false, s.invoice, 2000), "");
  // 15000 - 5000 - 2000. Using up a source to the last cent is allowed.
  EXPECT_EQ(s.left("invoice", s.invoice), 8000);
  EXPECT_EQ(s.left("credit", s.credit), 0);
  EXPECT_EQ(s.left("payment", s.payment), 0);
}

TEST(Applications, ApplyingToSeveralInvoicesIsAllOrNothing) {
  Sales s;
  auto second = s.books.posted(s.acme, "2025-03-02", 4000);
  using Input = alloc::ApplyInput;
  auto run = [&](Input in) { return failure(alloc::apply_to_invoices(s.books.conn, in)); };
  // Exactly one source must be given: both together and neither get the same message.
  EXPECT_EQ(run({"2025-03-20", s.payment, s.credit, {{s.invoice, 100}}}),
            "Choose the payment or credit note to apply.");
  EXPECT_EQ(run({"2025-03-20", std::nullopt, std::nullopt, {{s.invoice, 100}}}),
            "Choose the payment or credit note to apply.");
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {}}), "Enter how much to apply to at least one invoice.");
  // Zero lines count as not filled in, so a batch of nothing but zeros is the same as an empty
  // one. A negative amount is an error, not a blank.
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {{s.invoice, 0}, {second, 0}}}),
            "Enter how much to apply to at least one invoice.");
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {{s.invoice, 0}, {second, -1}}}),
            "Amounts applied must be more than zero.");
  // Later lines see the earlier ones: the same invoice twice, and the source running out.
  ASSERT_TRUE(s.books.conn.execute("UPDATE invoices SET total_cents = 3500 WHERE id = ?1", second));
  // The first 2000 leaves 3500 - 2000 = 1500 open, so the second line for the same invoice is
  // refused.
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {{second, 2000}, {second, 2000}}}),
            "That's more than the $15.00 still open on the invoice.");
  // 2500 would fit the 3500 open on the second invoice, but the first line has already brought the
  // credit note down from 5000 to 2000.
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {{s.invoice, 3000}, {second, 2500}}}),
            "That's more than the $20.00 left on the credit note.");
  // The first line of each failed batch was acceptable on its own, so a count of zero proves it
  // was undone with the rest.
  EXPECT_EQ(s.books.count("SELECT COUNT(*) FROM ar_allocations"), 0);

  // The zero line between the others is skipped and stores no row, hence two rows for three lines.
  EXPECT_EQ(run({"2025-03-20", std::nullopt, s.credit, {{s.invoice, 3000}, {second, 0}, {second, 2000}}}), "");
  EXPECT_EQ(s.books.count("SELECT COUNT(*) FROM ar_allocations"), 2);
  EXPECT_EQ(s.left("credit", s.credit), 0);
}

TEST(Applications, RemovedExceptARefundsMatch) {
  Sales s;
  auto refund = s.books.payment(s.acme, "2025-03-20", 1000, "", true);
  auto to_refund = alloc::apply(s.books.conn, "2025-03-20", true, s.credit, true, refund, 1000);
  auto to_invoice = alloc::apply(s.books.conn, "2025-03-20", true, s.credit, false, s.invoice, 1000);
  ASSERT_TRUE(to_refund && to_invoice);
  // Removal depends on the target: the match to a refund is refused, while the one to an invoice
  // made from the same credit note can go.
  EXPECT_EQ(failure(alloc::remove(s.books.conn, *to_refund)), "A refund can't be unmatched. Void the refund instead.");
  EXPECT_EQ(failure(alloc::remove(s.books.conn, 999)), "That application wasn't found.");
  EXPECT_EQ(failure(alloc::remove(s.books.conn, *to_invoice)), "");
  // Only the invoice's 1000 comes back; the refund's 1000 still counts against the credit note's
  // 5000.
  EXPECT_EQ(s.left("credit", s.credit), 4000);
  EXPECT_EQ(s.books.count("SELECT COUNT(*) FROM ar_allocations"), 1);
}

TEST(Applications, EachDocumentListsItsApplicationsWithLabels) {
  Sales s;
  auto plain = s.books.payment(s.acme, "2025-03-16", 500);
  // Applied out of date order, so the list below has to be sorted by application date rather than
  // by the order of entry.
  ASSERT_TRUE(alloc::apply(s.books.conn, "2025-03-18", false, s.payment, false, s.invoice, 700));
  ASSERT_TRUE(
      alloc::apply(s.books.conn, "2025-03-16", false, s.payment, false, s.invoice, 300));  // twice, earlier date
  ASSERT_TRUE(alloc::apply(s.books.conn, "2025-03-17", false, plain, false, s.invoice, 500));
  ASSERT_TRUE(alloc::apply(s.books.conn, "2025-03-12", true, s.credit, false, s.invoice, 1000));
  // Voided after it was applied: its row stays in the list with effective false, and its 500 no
  // longer reduces what is open on the invoice.
  s.books.void_payment(plain);

  auto listed = alloc::for_document(s.books.conn, "invoice", s.invoice);
  ASSERT_TRUE(listed) << failure(listed);
  std::vector<std::tuple<std::string, std::string, std::string, std::int64_t, std::int64_t, bool>> got;
  for (const auto& a : *listed) got.emplace_back(a.date, a.kind, a.label, a.doc_id, a.amount_cents, a.effective);
  // A payment's label carries the payment's own date, not the date it was applied, and adds the
  // reference after a dot only when there is one.
  const std::vector<std::tuple<std::string, std::string, std::string, std::int64_t, std::int64_t, bool>> expected = {
      {"2025-03-12", "credit", "Credit note CN-1001", s.credit, 1000, true},
      {"2025-03-16", "payment", "Payment 2025-03-15 \u00B7 cheque 118", s.payment, 300, true},
      {"2025-03-17", "payment", "Payment 2025-03-16", plain, 500, false},
      {"2025-03-18", "payment", "Payment 2025-03-15 \u00B7 cheque 118", s.payment, 700, true},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(s.left("invoice", s.invoice), 15000 - 2000);

  auto from_payment = alloc::for_document(s.books.conn, "payment", s.payment);
  ASSERT_TRUE(from_payment && from_payment->size() == 2);
  // Seen from the payment, the other side of the same rows is listed, so kind and label now
  // describe the invoice.
  EXPECT_EQ((*from_payment)[0].kind, "invoice");
  EXPECT_EQ((*from_payment)[0].label, "Invoice INV-1001");
  EXPECT_EQ(failure(alloc::for_document(s.books.conn, "bill", s.invoice)), "Unknown document type.");
  auto undated = s.books.count("SELECT id FROM invoices WHERE id = " + std::to_string(s.invoice));
  ASSERT_TRUE(s.books.conn.execute("UPDATE invoices SET invoice_number = NULL WHERE id = ?1", undated));
  // With no number to show, the label falls back to the invoice date.
  EXPECT_EQ(alloc::label(s.books.conn, "invoice", s.invoice), "Invoice dated 2025-03-01");
}
