/*
 * Drives bills and credit notes through saving, posting, changing, voiding and listing, and checks
 * both what callers read back and the journal entries left in the ledger. Each test opens its own
 * Books, builds a BillInput with its helpers, hands it to payables::bills and reads the outcome
 * through detail, source_of or entry_lines. Refusals are matched by their message, whole or by its
 * opening words, and several are bracketed by all_rows snapshots to show that the refused call
 * wrote nothing. Steps within a test build on each other: ids, lock dates and payments set early
 * decide which rule a later save runs into.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/bills.hpp"
#include "support/table_rows.hpp"

using namespace payables_tests;
using payables::bills::BillDetail;

namespace {

// Records a failed read as a test failure and hands back an empty BillDetail, so the caller
// carries on without dereferencing an error. Check the size of lines or applications before
// indexing into them.
BillDetail detail(Books& books, std::int64_t id) {
  auto d = payables::bills::get(books.conn, id);
  EXPECT_TRUE(d) << failure(d);
  return d ? *d : BillDetail{};
}

// Packs four columns of an entry into one string, such as "bill:1:Bill INV-7 from Acme:2025-03-01"
// for bill 1. The coalesce matters because in SQL joining a null to text gives null, which would
// lose the whole string. A failed query, a missing entry and a null result all come back as "".
std::string source_of(Books& books, std::int64_t entry) {
  auto s = books.conn.query_optional_text(
      "SELECT source || ':' || coalesce(source_id, '') || ':' || memo || ':' || date FROM journal_entries WHERE id = "
      "?1",
      entry);
  return s && *s ? **s : "";
}

}  // namespace

TEST(Bills, DraftReadsBackWithItsLinesAndPostingRefusalsKeepIt) {
  Books books;
  auto acme = books.vendor("Acme");
  BillLineInput hours;
  hours.account_id = books.account("5000");
  hours.description = " Consulting ";
  // Quantities count hundredths: 1000 is 10.00 units, so at 8500 cents each the line comes to 1000
  // * 8500 / 100 = 85000 cents. The amount is left unset here and worked out by the save.
  hours.quantity = 1000;
  hours.unit_price_cents = 8500;
  hours.tax_code_id = books.tax_code("HST-ON");
  BillLineInput loose;  // no account yet: fine on a draft
  loose.amount_cents = 1234;
  // A quantity without a unit price has nothing to multiply, so the line keeps its typed 1234
  // cents and the quantity reads back as absent.
  loose.quantity = 300;
  auto input = books.bill(acme, {hours, loose}, " INV-1 ");
  input.memo = "  March work ";
  auto id = payables::bills::save(books.conn, input, false);
  ASSERT_TRUE(id) << failure(id);

  auto d = detail(books, *id);
  EXPECT_EQ(d.bill.status, "draft");
  EXPECT_EQ(d.bill.bill_number, "INV-1");
  EXPECT_EQ(d.bill.memo, "March work");
  EXPECT_EQ(d.bill.vendor_name, "Acme");
  // 13% of 85000 is 11050. The second line has no tax code and adds nothing to the tax.
  EXPECT_EQ(d.bill.tax_cents, 11050);
  EXPECT_EQ(d.bill.total_cents, 85000 + 11050 + 1234);
  EXPECT_EQ(d.bill.subtotal_cents, 85000 + 1234);
  // A draft owes nothing yet, so its balance stays 0 although its total is 97284.
  EXPECT_EQ(d.bill.balance_cents, 0);
  EXPECT_EQ(d.bill.journal_entry_id, std::nullopt);
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[0].account_number, "5000");
  EXPECT_EQ(d.lines[0].account_name, "Purchases");
  EXPECT_EQ(d.lines[0].description, "Consulting");
  EXPECT_EQ(d.lines[0].amount_cents, 85000);
  EXPECT_EQ(d.lines[0].tax_code, "HST-ON");
  EXPECT_EQ(d.lines[0].tax_cents, 11050);
  EXPECT_EQ(d.lines[0].quantity, 1000);
  EXPECT_EQ(d.lines[0].unit_price_cents, 8500);
  EXPECT_EQ(d.lines[1].account_id, std::nullopt);
  EXPECT_EQ(d.lines[1].account_number, std::nullopt);
  EXPECT_EQ(d.lines[1].tax_code, std::nullopt);
  EXPECT_EQ(d.lines[1].quantity, std::nullopt);

  // Posting refusals leave the draft exactly as it was.
  input.id = *id;
  // The lock covers the bill's own date from the start, yet the next three refusals name the lines
  // or the total. Those checks therefore come before the lock check, which shows only once the
  // input is otherwise fit to post.
  books.lock("2025-03-01");
  auto before = testing_support::all_rows(books.conn);
  EXPECT_EQ(failure(payables::bills::save(books.conn, input, true)), "Line 2: choose an account.");
  auto empty = input;
  empty.lines.clear();
  EXPECT_EQ(failure(payables::bills::save(books.conn, empty, true)), "Add at least one line.");
  auto nothing = input;
  // 500 and -500 cancel out. Negative lines are allowed, but a document that sums to zero can't be
  // posted.
  nothing.lines = {books.line("5000", 500), books.line("5000", -500)};
  EXPECT_EQ(failure(payables::bills::save(books.conn, nothing, true)), "The total must be more than zero.");
  nothing.lines = {books.line("5000", 500)};
  // The rfind with position 0 gives 0 only when the message starts with this text, so the rest of
  // the wording is left open.
  EXPECT_EQ(
      failure(payables::bills::save(books.conn, nothing, true)).rfind("The books are locked through 2025-03-01", 0),
      0u);
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
  // A draft with no lines at all is fine.
  EXPECT_EQ(payables::bills::save(books.conn, empty, false), *id);
  // Saving replaces the stored lines, so the two from the first save must be gone. This company
  // holds a single bill, which is why counting the whole table is enough.
  EXPECT_EQ(books.one("SELECT count(*) FROM bill_lines"), 0);
}

// Pins down how a document turns into journal lines: one per bill line in the order entered, then
// one per paid-tax account, then the total to Accounts Payable. Credit notes use the same layout
// with debit and credit swapped.
TEST(Bills, PostedBillAndCreditNoteEntries) {
  Books books;
  auto acme = books.vendor("Acme");
  // A second paid-tax account with a lower id than 2110, so the order of tax lines shows.
  ASSERT_TRUE(books.conn.execute("INSERT INTO tax_codes (code, name, paid_account_id) VALUES ('LOW', 'Low', ?1)",
                                 books.account("1200")));
  // Read the id straight after the insert: the tax_rates insert that follows moves
  // last_insert_rowid on.
  auto low = books.conn.last_insert_rowid();
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) "
                         "VALUES (?1, 700, '2000-01-01')",
                         low));
  // The mix covers the cases that shape an entry: repeated accounts, a line without tax, a
  // negative line, a zero line and two tax codes that pay into different accounts.
  auto lines = std::vector<BillLineInput>{
      books.line("5000", 10000, "HST-ON"), books.line("6900", 2000), books.line("5000", 3000, "HST-ON"),
      books.line("5000", -1000, "HST-ON"), books.line("5000", 0),    books.line("6240", 1000, "LOW")};
  lines[1].description = "Delivery";
  lines[4].description = "Nothing";
  auto id = books.post(books.bill(acme, lines, "INV-7"));
  auto entry = books.entry_of(id);
  EXPECT_EQ(source_of(books, entry), "bill:" + std::to_string(id) + ":Bill INV-7 from Acme:2025-03-01");
  // Lines on the same account are not merged, an empty description falls back to the vendor's
  // name, the negative line turns into a credit and the zero line posts nothing. HST is 13% of
  // 10000 + 3000 - 1000, which is 1560, and LOW is 7% of 1000, which is 70. The payable is 15000 +
  // 1560 + 70 = 16630, so both sides agree.
  EXPECT_EQ(books.entry_lines(entry), (EntryLines{"5000|Acme|10000|0", "6900|Delivery|2000|0", "5000|Acme|3000|0",
                                                  "5000|Acme|0|1000", "6240|Acme|1000|0", "1200|GST/HST paid|70|0",
                                                  "2110|GST/HST paid|1560|0", "2000|Acme|0|16630"}));
  auto d = detail(books, id);
  EXPECT_EQ(d.bill.status, "posted");
  EXPECT_EQ(d.bill.total_cents, 16630);
  EXPECT_EQ(d.bill.balance_cents, 16630);
  EXPECT_EQ(d.bill.journal_entry_id, entry);

  // With no number given, the entry's memo reads "Credit note from Acme", without a gap where the
  // number would stand.
  auto credit = books.bill(acme, {books.line("5000", 100, "GST")}, {}, "2025-03-05", "2025-03-05");
  credit.is_credit = true;
  auto credit_id = books.post(credit);
  auto credit_entry = books.entry_of(credit_id);
  EXPECT_EQ(source_of(books, credit_entry),
            "vendor_credit:" + std::to_string(credit_id) + ":Credit note from Acme:2025-03-05");
  // The amounts on the credit note are entered as positive, and is_credit decides the side. 100
  // plus 5% GST gives a debit of 105 to Accounts Payable.
  EXPECT_EQ(books.entry_lines(credit_entry),
            (EntryLines{"5000|Acme|0|100", "2110|GST/HST paid|0|5", "2000|Acme|105|0"}));

  // Opening balances take their own titles.
  auto opened = db::in_transaction(books.conn, [&](db::Connection& c) {
    return payables::bills::save_in(c, books.bill(acme, {books.line("5000", 500)}, "OB-1"), true, true);
  });
  ASSERT_TRUE(opened) << failure(opened);
  EXPECT_EQ(source_of(books, books.entry_of(*opened)),
            "bill:" + std::to_string(*opened) + ":Opening balance OB-1 from Acme:2025-03-01");
  EXPECT_TRUE(detail(books, *opened).bill.is_opening);
}

// A number clashes when vendor and kind are the same and the number matches after trimming and
// without regard to case. Drafts count on both sides: a stored draft blocks a posting, and a
// stored document blocks a new draft.
TEST(Bills, DuplicateNumbersPerVendorAndKind) {
  Books books;
  auto acme = books.vendor("Acme");
  auto birch = books.vendor("Birch");
  ASSERT_TRUE(
      payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 100)}, "INV-7", "2025-02-01"), false));
  auto again = books.bill(acme, {books.line("5000", 100)}, " inv-7 ");
  // The message quotes the number as just typed, trimmed, but gives the date of the bill already
  // stored.
  EXPECT_EQ(failure(payables::bills::save(books.conn, again, true)),
            "Bill inv-7 from Acme has already been entered (dated 2025-02-01).");
  // Another vendor's, or a credit note of the same number, don't clash.
  EXPECT_TRUE(payables::bills::save(books.conn, books.bill(birch, {books.line("5000", 100)}, "INV-7"), true));
  auto credit = books.bill(acme, {books.line("5000", 100)}, "INV-7", "2025-03-01", "2025-03-01");
  credit.is_credit = true;
  auto credit_id = payables::bills::save(books.conn, credit, true);
  ASSERT_TRUE(credit_id) << failure(credit_id);
  // Without an id the input stands for a new document, so the stored credit note counts as a clash
  // and not as the same record.
  credit.id = {};
  EXPECT_EQ(failure(payables::bills::save(books.conn, credit, false)),
            "Credit note INV-7 from Acme has already been entered (dated 2025-03-01).");
  // A voided bill's number is free again; the bill itself may be saved under its own number.
  auto posted = books.post(books.bill(birch, {books.line("5000", 100)}, "B-1"));
  // Voiding is what frees B-1. Without this step the save below would be refused as a duplicate.
  ASSERT_TRUE(payables::bills::void_bill(books.conn, posted));
  EXPECT_TRUE(payables::bills::save(books.conn, books.bill(birch, {books.line("5000", 100)}, "b-1"), false));
  // With two live matches, the earliest entered is named.
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO bills (vendor_id, bill_number, bill_date, due_date) VALUES "
                         "(?1, 'X-1', '2025-06-01', '2025-06-01'), (?1, 'x-1', '2025-01-01', '2025-01-01')",
                         acme));
  EXPECT_EQ(failure(payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 1)}, "X-1"), false)),
            "Bill X-1 from Acme has already been entered (dated 2025-06-01).");
}

// Saving a posted bill again rewrites its existing journal entry and adds no correcting one. The
// test then goes through the conditions that stop such a change: kind, status, payments, lock date
// and reconciliation.
TEST(Bills, PostedBillChangesInPlace) {
  Books books;
  auto acme = books.vendor("Acme");
  auto birch = books.vendor("Birch");
  auto input = books.bill(acme, {books.line("5000", 10000)}, "INV-9");
  // The input keeps the id from here on, so each later save of it or of its copies updates this
  // same bill.
  input.id = books.post(input);
  auto entry = books.entry_of(*input.id);

  // The vendor can still change here because nothing has been applied to the bill yet.
  input.vendor_id = birch;
  input.bill_date = "2025-03-04";
  input.lines = {books.line("6900", 7000), books.line("5000", 500)};
  ASSERT_EQ(payables::bills::save(books.conn, input, true), *input.id);
  // The entry keeps its id and remains the sole one in the company, while its memo, date and lines
  // all follow the new input.
  EXPECT_EQ(books.entry_of(*input.id), entry);
  EXPECT_EQ(books.one("SELECT count(*) FROM journal_entries"), 1);
  EXPECT_EQ(source_of(books, entry), "bill:" + std::to_string(*input.id) + ":Bill INV-9 from Birch:2025-03-04");
  EXPECT_EQ(books.entry_lines(entry), (EntryLines{"6900|Birch|7000|0", "5000|Birch|500|0", "2000|Birch|0|7500"}));
  EXPECT_EQ(detail(books, *input.id).bill.total_cents, 7500);

  // Kind, status and voids.
  auto to_credit = input;
  to_credit.is_credit = true;
  EXPECT_EQ(failure(payables::bills::save(books.conn, to_credit, true)),
            "A bill can't be switched between a bill and a credit note.");
  EXPECT_EQ(failure(payables::bills::save(books.conn, input, false)), "A posted bill can't go back to being a draft.");
  auto missing = input;
  missing.id = 9999;
  EXPECT_EQ(failure(payables::bills::save(books.conn, missing, true)), "Bill not found.");

  // Paid in part: the vendor stays, and the total can't drop below the payment.
  auto payment = books.pay(birch, *input.id, 5000);
  // This copy keeps the 7500 total, well above the 5000 paid, so the change of vendor is the only
  // thing left to refuse.
  auto moved = input;
  moved.vendor_id = acme;
  EXPECT_EQ(failure(payables::bills::save(books.conn, moved, true)),
            "A payment is applied to this bill, so it has to stay with the same vendor.");
  // One cent below the 5000 already applied is refused, while exactly 5000 is accepted further
  // down and leaves a balance of 0.
  input.lines = {books.line("5000", 4999)};
  EXPECT_EQ(
      failure(payables::bills::save(books.conn, input, true)),
      "$50.00 has already been paid or applied to this bill, more than the new total of $49.99. Remove the payment "
      "from it first.");
  input.lines = {books.line("5000", 5000)};
  ASSERT_EQ(payables::bills::save(books.conn, input, true), *input.id);
  EXPECT_EQ(detail(books, *input.id).bill.balance_cents, 0);
  // Once the payment is voided its application no longer holds the vendor.
  ASSERT_TRUE(books.conn.execute("UPDATE bill_payments SET voided_at = 'now' WHERE id = ?1", payment));
  ASSERT_EQ(payables::bills::save(books.conn, moved, true), *input.id);

  // The lock date guards both the present and the new date.
  books.lock("2025-03-02");
  auto later = moved;
  later.bill_date = "2025-03-10";
  later.due_date = "2025-03-31";
  EXPECT_TRUE(payables::bills::save(books.conn, later, true));
  auto back = later;
  back.bill_date = "2025-03-01";
  const std::string locked_new =
      "The books are locked through 2025-03-02, so nothing dated 2025-03-01 can be posted, "
      "changed or voided. To change that period, move the lock date in Settings.";
  EXPECT_EQ(failure(payables::bills::save(books.conn, back, true)), locked_new);
  // The lock date is inclusive: a bill dated 2025-03-10 is closed by a lock through that day, even
  // when it is saved again without changes.
  books.lock("2025-03-10");
  EXPECT_EQ(failure(payables::bills::save(books.conn, later, true))
                .rfind("The books are locked through 2025-03-10, so nothing dated 2025-03-10", 0),
            0u);
  // Moves the lock back before the bill, so that the next refusal can come only from the
  // reconciliation.
  books.lock("2025-01-01");

  // A line ticked in a reconciliation.
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
                         "opening_balance_cents) VALUES (?1, '2025-03-31', 0, 0)",
                         books.account("2000")));
  // Only the Accounts Payable line of the entry is ticked, and that one line is enough to freeze
  // the whole bill. Saving rewrites the entry's lines, which would otherwise pull a reconciled
  // line out from under its statement.
  ASSERT_TRUE(
      books.conn.execute("UPDATE journal_lines SET reconciliation_id = ?1 WHERE entry_id = ?2 AND "
                         "account_id = ?3",
                         books.conn.last_insert_rowid(), entry, books.account("2000")));
  auto before = testing_support::all_rows(books.conn);
  EXPECT_EQ(failure(payables::bills::save(books.conn, later, true)),
            "This bill is ticked in a bank reconciliation, so it can't be changed. Untick it there first.");
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
}

// Voiding adds a mirrored entry and leaves the bill, its lines and its applications stored. The
// test first meets each reason for refusal, then clears it, so the order of the steps matters.
TEST(Bills, VoidPostsTheReversalAndKeepsTheRows) {
  Books books;
  auto acme = books.vendor("Acme");
  auto draft = payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 100)}), false);
  ASSERT_TRUE(draft);
  EXPECT_EQ(failure(payables::bills::void_bill(books.conn, *draft)),
            "Only a posted bill or credit note can be voided.");
  EXPECT_EQ(failure(payables::bills::void_bill(books.conn, 9999)), "Bill not found.");

  auto id = books.post(books.bill(acme, {books.line("5000", 10000, "HST-ON")}, "INV-3"));
  auto payment = books.pay(acme, id, 1000, "2025-03-20", 104);
  auto d = detail(books, id);
  EXPECT_EQ(d.bill.applied_cents, 1000);
  // The bill is 10000 plus 1300 HST, so 11300, and the payment of 1000 leaves 10300.
  EXPECT_EQ(d.bill.balance_cents, 10300);
  ASSERT_EQ(d.applications.size(), 1u);
  EXPECT_EQ(d.applications[0].kind, "payment");
  EXPECT_EQ(d.applications[0].doc_id, payment);
  EXPECT_EQ(d.applications[0].label, "Payment 2025-03-20 · cheque 104");
  EXPECT_TRUE(d.applications[0].effective);
  // The same application row read from the other end: seen from the payment, its label names the
  // bill.
  auto payment_side = payables::allocations::for_document(books.conn, "payment", payment);
  ASSERT_TRUE(payment_side);
  EXPECT_EQ((*payment_side)[0].label, "Bill #INV-3");
  EXPECT_EQ(failure(payables::allocations::for_document(books.conn, "cheque", payment)), "Unknown document type.");

  auto before = testing_support::all_rows(books.conn);
  EXPECT_EQ(failure(payables::bills::void_bill(books.conn, id)),
            "Payments or credits have been applied to this. Remove those applications, or void the payments, first.");
  // Locks the bill's own date and then voids the payment, which removes the earlier obstacle and
  // lets the lock refusal show.
  books.lock("2025-03-01");
  ASSERT_TRUE(books.conn.execute("UPDATE bill_payments SET voided_at = 'now' WHERE id = ?1", payment));
  before = testing_support::all_rows(books.conn);
  EXPECT_EQ(failure(payables::bills::void_bill(books.conn, id)).rfind("The books are locked through 2025-03-01", 0),
            0u);
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
  books.lock("2025-01-01");

  ASSERT_TRUE(payables::bills::void_bill(books.conn, id));
  d = detail(books, id);
  EXPECT_EQ(d.bill.status, "voided");
  EXPECT_EQ(d.bill.applied_cents, 0);
  EXPECT_EQ(d.bill.balance_cents, 0);
  ASSERT_EQ(d.applications.size(), 1u);
  // The application is still listed after the void, but it no longer counts towards the applied
  // amount.
  EXPECT_FALSE(d.applications[0].effective);
  EXPECT_EQ(d.lines.size(), 1u);
  auto reversal = books.one("SELECT reversal_entry_id FROM bills WHERE id = " + std::to_string(id));
  // The reversal takes the bill's own date, not the day of voiding. That is why a lock over the
  // bill's date has to stop the void.
  EXPECT_EQ(source_of(books, reversal), "bill_void:" + std::to_string(id) + ":Void: Bill INV-3 from Acme:2025-03-01");
  EXPECT_EQ(books.entry_lines(reversal),
            (EntryLines{"5000|Acme|0|10000", "2110|GST/HST paid|0|1300", "2000|Acme|11300|0"}));
  // The status column stays 'posted' after a void, and voided_at carries the change. The "voided"
  // that detail reports is derived, so SQL that looks for live bills must test voided_at as well.
  EXPECT_EQ(books.one("SELECT count(*) FROM bills WHERE voided_at IS NOT NULL AND status = 'posted'"), 1);
  EXPECT_EQ(failure(payables::bills::void_bill(books.conn, id)), "Only a posted bill or credit note can be voided.");
  auto input = books.bill(acme, {books.line("5000", 100)}, "INV-3");
  input.id = id;
  EXPECT_EQ(failure(payables::bills::save(books.conn, input, true)),
            "This bill has been voided, so it can't be changed.");
}

// Lists run by bill date, latest first, and bills of the same date by the later entry first.
TEST(Bills, ListsNewestFirstAndReadersRefuseWrongColumnTypes) {
  Books books;
  auto acme = books.vendor("Acme");
  auto birch = books.vendor("Birch");
  auto a = books.post(books.bill(acme, {books.line("5000", 100)}, "1"));
  auto b = books.post(books.bill(birch, {books.line("5000", 100)}, "2"));
  auto c = books.post(books.bill(acme, {books.line("5000", 100)}, "3", "2025-02-01", "2025-02-01"));
  auto all = payables::bills::list(books.conn, std::nullopt);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  // Bills a and b share 2025-03-01, so b leads as the one entered later. Bill c was entered last
  // but is dated 2025-02-01 and comes at the end.
  EXPECT_EQ((*all)[0].id, b);
  EXPECT_EQ((*all)[1].id, a);
  EXPECT_EQ((*all)[2].id, c);
  EXPECT_EQ(payables::bills::list(books.conn, birch)->size(), 1u);

  // A wrong type in one row fails the whole list, and a lookup, with a database-kind error.
  ASSERT_TRUE(books.conn.execute("UPDATE bills SET memo = x'00' WHERE id = ?1", c));
  auto broken = payables::bills::list(books.conn, std::nullopt);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), Error::Kind::Database);
  EXPECT_EQ(payables::bills::get(books.conn, c).error().kind(), Error::Kind::Database);
  // A lookup reads its own bill, so the broken row of c does not disturb a.
  EXPECT_TRUE(payables::bills::get(books.conn, a));
}
