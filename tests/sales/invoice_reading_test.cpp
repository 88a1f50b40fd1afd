// Reading invoices back, voiding them through the ledger, and deleting drafts.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/allocations.hpp"

using namespace sales_tests;
namespace invoices = sales::invoices;
namespace alloc = sales::allocations;

// The 10000 line carries 1400 of HST-NS, so the invoice totals 11400. A payment settles 5000 of it
// and a credit note 2000, which gives 7000 paid and 4400 open. The credit note is then read from
// its own side, since one application lowers the invoice's balance and also uses up part of the
// credit.
TEST(InvoiceReading, DraftsPostedAndPaidFiguresFromTheEffectiveApplicationsOnly) {
  Books books;
  auto acme = books.customer("Acme");
  auto draft = invoices::save(books.conn, books.invoice(acme, "2025-04-05", {books.line(100, 99900)}), false);
  ASSERT_TRUE(draft);
  auto in = books.invoice(acme, "2025-04-05", {books.line(100, 10000, books.hst_ns, "Work")});
  auto invoice = invoices::save(books.conn, in, true);
  ASSERT_TRUE(invoice);
  auto credit = books.posted(acme, "2025-04-06", 5000, true);
  auto payment = books.payment(acme, "2025-04-07", 5000, "e-transfer");
  // The first flag says whether the source is a credit note rather than a payment, the second
  // whether the target is a refund rather than an invoice. Payments and invoices are stored in
  // separate tables, so an id alone doesn't say which document is meant.
  ASSERT_TRUE(alloc::apply(books.conn, "2025-04-07", false, payment, false, *invoice, 5000));
  ASSERT_TRUE(alloc::apply(books.conn, "2025-04-08", true, credit, false, *invoice, 2000));

  auto d = invoices::get(books.conn, *draft);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->invoice.status, "draft");
  EXPECT_EQ(d->invoice.invoice_number, std::nullopt);
  EXPECT_EQ(d->invoice.journal_entry_id, std::nullopt);
  // A draft owes nothing yet: its total is worked out at 99900, but the balance reads 0 while it
  // is unposted.
  EXPECT_EQ(d->invoice.balance_cents, 0);
  EXPECT_EQ(d->invoice.total_cents, 99900);

  auto p = invoices::get(books.conn, *invoice);
  ASSERT_TRUE(p) << failure(p);
  EXPECT_EQ(p->invoice.status, "posted");
  EXPECT_EQ(p->invoice.subtotal_cents, 10000);
  EXPECT_EQ(p->invoice.total_cents, 11400);
  EXPECT_EQ(p->invoice.paid_cents, 7000);
  EXPECT_EQ(p->invoice.balance_cents, 4400);
  ASSERT_EQ(p->lines.size(), 1u);
  EXPECT_EQ(p->lines[0].account_number, "4000");
  EXPECT_EQ(p->lines[0].tax_code, "HST-NS");
  EXPECT_EQ(p->lines[0].tax_cents, 1400);
  ASSERT_EQ(p->payments.size(), 1u);  // the credit note's application is not a payment
  EXPECT_EQ(p->payments[0].reference, "e-transfer");
  EXPECT_EQ(p->applications.size(), 2u);

  auto c = invoices::get(books.conn, credit);
  ASSERT_TRUE(c);
  // For a credit note, paid_cents is the part already used: 2000 of 5000, leaving 3000 to apply.
  EXPECT_EQ(c->invoice.paid_cents, 2000);
  EXPECT_EQ(c->invoice.balance_cents, 3000);
  EXPECT_TRUE(c->payments.empty());
  ASSERT_EQ(c->applications.size(), 1u);
  EXPECT_EQ(c->applications[0].kind, "invoice");

  books.void_payment(payment);
  // p still holds the figures of the earlier read, so it has to be fetched again to show the void.
  // The payment stays listed, marked as voided, but its 5000 no longer counts: 11400 less the
  // credit's 2000 leaves 9400.
  p = invoices::get(books.conn, *invoice);
  EXPECT_EQ(p->invoice.paid_cents, 2000);
  EXPECT_EQ(p->invoice.balance_cents, 9400);
  ASSERT_EQ(p->payments.size(), 1u);
  EXPECT_TRUE(p->payments[0].voided);
  EXPECT_EQ(failure(invoices::get(books.conn, 999)), "Invoice not found.");
}

// Three documents share the date 2025-02-01, so the date alone can't settle their order. The later
// id goes first, which gives a3, o1, a2 and then the older a1. a3 is a credit note and is listed
// among the invoices.
TEST(InvoiceReading, ListedNewestFirstForOneCustomerOrAll) {
  Books books;
  auto acme = books.customer("Acme");
  auto other = books.customer("Other");
  auto a1 = books.posted(acme, "2025-01-01", 100);
  auto a2 = books.posted(acme, "2025-02-01", 100);
  auto o1 = books.posted(other, "2025-02-01", 100);
  auto a3 = books.posted(acme, "2025-02-01", 100, true);
  auto ids = [&](std::optional<std::int64_t> customer) {
    std::vector<std::int64_t> out;
    auto listed = invoices::list(books.conn, customer);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so doesn't
    // compile in a lambda that returns a vector. A failed read is reported and gives an empty
    // list.
    EXPECT_TRUE(listed) << failure(listed);
    if (listed)
      for (const auto& i : *listed) out.push_back(i.id);
    return out;
  };
  EXPECT_EQ(ids(std::nullopt), (std::vector<std::int64_t>{a3, o1, a2, a1}));
  EXPECT_EQ(ids(acme), (std::vector<std::int64_t>{a3, a2, a1}));
}

// The application of 1000 blocks the void from both of its documents until it is removed. Voiding
// then keeps the invoice's row and number, and cancels its amounts with a second journal entry.
TEST(InvoiceVoid, RefusedWhileAnApplicationCountsThenReversedThroughTheLedger) {
  Books books;
  auto acme = books.customer("Acme");
  auto invoice = books.posted(acme, "2025-04-05", 11400);
  auto credit = books.posted(acme, "2025-04-06", 1000, true);
  auto applied = alloc::apply(books.conn, "2025-04-06", true, credit, false, invoice, 1000);
  ASSERT_TRUE(applied);
  const std::string busy =
      "Payments or credit notes have been applied. Remove those applications (or void the payments or refunds) first.";
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, invoice)), busy);
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, credit)), busy);  // on either side
  ASSERT_TRUE(alloc::remove(books.conn, *applied));

  auto voided = invoices::void_invoice(books.conn, invoice);
  ASSERT_TRUE(voided) << failure(voided);
  // The result wraps an optional, so success and the value inside are checked separately.
  EXPECT_EQ(*voided, std::nullopt);
  auto reversal = books.count("SELECT reversal_entry_id FROM invoices WHERE id = " + std::to_string(invoice));
  // Joining the columns lets one comparison cover all four. The reversal carries the invoice's own
  // date, so it falls in the same period as the entry it cancels.
  EXPECT_EQ(
      books.text("SELECT source || ' ' || source_id || ' ' || date || ' ' || memo FROM journal_entries WHERE id = " +
                 std::to_string(reversal)),
      "invoice_void " + std::to_string(invoice) + " 2025-04-05 Void: Invoice INV-1001 to Acme");
  // The two figures are debit, then credit. Posting debited 1100 and credited 4000, so the
  // reversal puts 11400 on the opposite sides and the pair nets to zero.
  EXPECT_EQ(books.lines_of(reversal),
            (std::vector<StoredLine>{{"1100", "Acme", 0, 11400}, {"4000", "Acme", 11400, 0}}));
  // The stored status stays 'posted' and voided_at marks the void; "voided" is worked out on
  // reading. A query that tests status alone would still take this invoice for a live one.
  EXPECT_EQ(books.count("SELECT voided_at IS NOT NULL AND status = 'posted' FROM invoices WHERE id = " +
                        std::to_string(invoice)),
            1);
  auto read = invoices::get(books.conn, invoice);
  EXPECT_EQ(read->invoice.status, "voided");
  EXPECT_EQ(read->invoice.balance_cents, 0);
  EXPECT_EQ(read->invoice.invoice_number, "INV-1001");
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, invoice)), "Only a posted invoice can be voided.");

  // The voided invoice keeps its number: the next one skips it.
  EXPECT_EQ(books.text("SELECT invoice_number FROM invoices WHERE id = " +
                       std::to_string(books.posted(acme, "2025-04-07", 100))),
            "INV-1002");
}

TEST(InvoiceVoid, OtherRefusals) {
  Books books;
  auto acme = books.customer("Acme");
  auto draft = invoices::save(books.conn, books.invoice(acme, "2025-04-05", {books.line(100, 100)}), false);
  // Posted before the lock is set, since the lock would refuse a posting dated 2025-01-05 as well.
  auto locked = books.posted(acme, "2025-01-05", 100);
  books.lock("2025-01-31");
  // Taken once the set-up is complete, so that a difference later can come only from the refused
  // voids.
  const auto before = books.snapshot();
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, 999)), "Invoice not found.");
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, *draft)), "Only a posted invoice can be voided.");
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, locked)),
            "The books are locked through 2025-01-31, so nothing dated 2025-01-05 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoices WHERE voided_at IS NOT NULL"), 0);
  EXPECT_EQ(books.snapshot(), before);
  // The lock has to go first, or its refusal would be met again instead of the one for a missing
  // entry.
  ASSERT_TRUE(books.conn.execute("UPDATE company_info SET locked_through = NULL"));
  ASSERT_TRUE(books.conn.execute("UPDATE invoices SET journal_entry_id = NULL WHERE id = ?1", locked));
  EXPECT_EQ(failure(invoices::void_invoice(books.conn, locked)), "This invoice has no journal entry to reverse.");
}

// Posted, unknown and voided ids get the same refusal, so a caller can't tell from the message
// that an invoice doesn't exist. The one invoice left at the end is the voided one.
TEST(InvoiceDelete, OnlyDraftsGoAndTheirLinesWithThem) {
  Books books;
  auto acme = books.customer("Acme");
  auto draft = invoices::save(books.conn,
                              books.invoice(acme, "2025-04-05", {books.line(100, 100), books.line(100, 200)}), false);
  ASSERT_TRUE(draft);
  auto posted = books.posted(acme, "2025-04-05", 100);
  const std::string refused = "Only a draft can be deleted. Void a posted invoice instead.";
  EXPECT_EQ(failure(invoices::delete_draft(books.conn, posted)), refused);
  EXPECT_EQ(failure(invoices::delete_draft(books.conn, 999)), refused);
  ASSERT_TRUE(invoices::void_invoice(books.conn, posted));
  EXPECT_EQ(failure(invoices::delete_draft(books.conn, posted)), refused);
  // failure gives an empty string for a success, so this line expects the delete to go through.
  EXPECT_EQ(failure(invoices::delete_draft(books.conn, *draft)), "");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = " + std::to_string(*draft)), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoices"), 1);
}
