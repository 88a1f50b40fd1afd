// Saving and posting invoices and credit notes: checks in order, rounding, the entry, and
// refused postings that leave everything as it was.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/settings.hpp"

using namespace sales_tests;
namespace invoices = sales::invoices;

namespace {

// For posted documents: posting stores the id of its journal entry on the invoice row.
std::int64_t entry_of(Books& books, std::int64_t invoice) {
  return books.count("SELECT journal_entry_id FROM invoices WHERE id = " + std::to_string(invoice));
}

}  // namespace

TEST(InvoiceEntry, ATaxedInvoicePostsItsNumberAndExactEntry) {
  Books books;
  auto acme = books.customer("Acme Roofing");
  // The lines come to 10000, 200 x 1250 / 100 = 2500, and 500. HST-NS at 14 % adds 1400 and 350,
  // the exempt line nothing, so tax is 1750 and the total 13000 + 1750 = 14750.
  auto input = books.invoice(acme, "2025-06-02",
                             {books.line(100, 10000, books.hst_ns, "  Shingles  "),
                              books.line(200, 1250, books.hst_ns),
                              {books.other_income, "Delivery", 100, 500, books.exempt}});
  input.due_date = "2025-07-02";
  input.memo = "  Thanks  ";
  auto id = invoices::save(books.conn, input, true);
  ASSERT_TRUE(id) << failure(id);
  EXPECT_EQ(books.text("SELECT status || ' ' || invoice_number || ' ' || due_date || ' [' || memo || '] ' || tax_cents "
                       "|| ' ' || total_cents FROM invoices WHERE id = " +
                       std::to_string(*id)),
            "posted INV-1001 2025-07-02 [Thanks] 1750 14750");
  auto entry = entry_of(books, *id);
  EXPECT_EQ(
      books.text("SELECT memo || ' ' || source || ' ' || source_id || ' ' || date FROM journal_entries WHERE id = " +
                 std::to_string(entry)),
      "Invoice INV-1001 to Acme Roofing invoice " + std::to_string(*id) + " 2025-06-02");
  // Receivables takes the total, then come the invoice lines in order, then tax. The second line
  // has no description, so its journal line carries the customer's name. Both taxes go to account
  // 2100 and are merged, 1400 + 350 = 1750, and the credits 10000 + 2500 + 500 + 1750 equal the
  // debit.
  EXPECT_EQ(books.lines_of(entry), (std::vector<StoredLine>{{"1100", "Acme Roofing", 14750, 0},
                                                            {"4000", "Shingles", 0, 10000},
                                                            {"4000", "Acme Roofing", 0, 2500},
                                                            {"4900", "Delivery", 0, 500},
                                                            {"2100", "GST/HST charged", 0, 1750}}));
  // The invoice line itself keeps its empty description; the customer's name is filled in just for
  // the journal.
  EXPECT_EQ(books.text("SELECT group_concat(description || ':' || amount_cents || ':' || tax_cents || ':' || "
                       "ifnull(tax_code_id, '-'), ',') FROM invoice_lines WHERE invoice_id = " +
                       std::to_string(*id)),
            "Shingles:10000:1400:" + std::to_string(books.hst_ns) + ",:2500:350:" + std::to_string(books.hst_ns) +
                ",Delivery:500:0:" + std::to_string(books.exempt));
  EXPECT_EQ(sales::settings::get(books.conn)->next_number, 1002);
  EXPECT_EQ(failure(invoices::save(books.conn, input, false)), "");  // a new draft: no id given
  // With the id set, the same input now points at the posted invoice, and saving it is refused
  // even as a draft.
  input.id = *id;
  EXPECT_EQ(failure(invoices::save(books.conn, input, false)),
            "This invoice has been posted and can't be changed. Void it and enter it again.");
}

TEST(InvoiceEntry, TheRateInForceOnTheInvoiceDate) {
  Books books;
  auto acme = books.customer("Acme");
  // HST-NS was 15 % until 2025-03-31 and 14 % from 2025-04-01.
  for (auto [date, tax] :
       std::vector<std::pair<std::string, std::int64_t>>{{"2025-03-31", 1500}, {"2025-04-01", 1400}}) {
    // Drafts are enough, since tax is worked out on saving, not just on posting. It follows the
    // invoice's own date: 10000 at 15 % is 1500, and one day later at 14 % it's 1400.
    auto id = invoices::save(books.conn, books.invoice(acme, date, {books.line(100, 10000, books.hst_ns)}), false);
    ASSERT_TRUE(id);
    EXPECT_EQ(books.count("SELECT tax_cents FROM invoices WHERE id = " + std::to_string(*id)), tax) << date;
  }
}

// An amount is quantity x price / 100 and a tax is amount x basis points / 10000. Cases come in
// both signs because rounding must mirror around zero: 17.5 becomes 18 and -17.5 becomes -18,
// where rounding halves up would give -17.
TEST(InvoiceEntry, LineAmountsAndTaxRoundHalvesAwayFromZero) {
  Books books;
  auto acme = books.customer("Acme");
  struct Case {
    std::int64_t quantity, price;
    std::optional<std::int64_t> tax_code;
    std::int64_t amount, tax;
  };
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) "
                         "VALUES (?1, 1400, '2000-01-01')",
                         books.gst));  // GST at 14 % for the test's dates
  auto at_1400 = books.gst;
  // The columns are quantity, price and tax code, then the expected amount and tax.
  const std::vector<Case> cases = {
      {150, 333, std::nullopt, 500, 0},  // 49950 / 100 = 499.5
      {1, 50, std::nullopt, 1, 0},      {1, -50, std::nullopt, -1, 0},
      {100, 125, at_1400, 125, 18},  // 175000 / 10000 = 17.5
      {100, -125, at_1400, -125, -18},  {100, 1000, at_1400, 1000, 140},
      {100, 0, at_1400, 0, 0},
  };
  for (const auto& c : cases) {
    // Saved as drafts because some cases total zero or less, which can't be posted. The date falls
    // after 2000-01-01, when the rate row added above takes effect.
    auto id = invoices::save(books.conn,
                             books.invoice(acme, "2005-01-10", {books.line(c.quantity, c.price, c.tax_code)}), false);
    ASSERT_TRUE(id) << failure(id);
    EXPECT_EQ(books.text("SELECT amount_cents || '/' || tax_cents FROM invoice_lines WHERE invoice_id = " +
                         std::to_string(*id)),
              std::to_string(c.amount) + "/" + std::to_string(c.tax))
        << c.quantity << " x " << c.price;
  }
  // A product past 64 bits is fine while its rounded amount fits.
  auto wide =
      invoices::save(books.conn, books.invoice(acme, "2005-01-10", {books.line(100, 9223372036854775807)}), false);
  ASSERT_TRUE(wide) << failure(wide);
  // 100 x 9223372036854775807 overflows 64 bits before the division by 100 brings it back to the
  // price itself, so a plain 64-bit multiplication would get this wrong.
  EXPECT_EQ(books.count("SELECT amount_cents FROM invoice_lines WHERE invoice_id = " + std::to_string(*wide)),
            9223372036854775807);
}

TEST(InvoiceEntry, RefusalsInTheirOrder) {
  Books books;
  auto acme = books.customer("Acme");
  auto inactive = books.account("4100");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));
  auto posted = books.posted(acme, "2025-05-01", 100);
  // Starts from a two-line invoice that could be posted, applies the change and returns the
  // message. Where a change breaks two things, the expected message is that of the check that runs
  // first, so reordering the checks in save() fails here.
  auto bad = [&](auto change) {
    auto in = books.invoice(acme, "2025-05-01", {books.line(100, 100), books.line(100, 100)});
    change(in);
    return failure(invoices::save(books.conn, in, true));
  };
  using In = InvoiceInput;
  EXPECT_EQ(bad([](In& in) { in.id = 999; }), "Invoice not found.");
  // The posted state is checked before the customer, so an unknown customer doesn't hide that the
  // invoice is closed to changes.
  EXPECT_EQ(bad([&](In& in) {
              in.id = posted;
              in.customer_id = 999;
            }),
            "This invoice has been posted and can't be changed. Void it and enter it again.");
  EXPECT_EQ(bad([](In& in) {
              in.customer_id = 999;
              in.invoice_date = "x";
            }),
            "Customer not found.");
  // 2025-02-30 has the right shape but is no day in the calendar, so checking the pattern alone
  // isn't enough.
  EXPECT_EQ(bad([](In& in) { in.invoice_date = "2025-02-30"; }), "Enter the invoice date.");
  // A credit note is stored with its own date as the due date, yet the due date given must still
  // be well formed; here the leading zeros are missing.
  EXPECT_EQ(bad([](In& in) {
              in.due_date = "2025-5-1";
              in.is_credit = true;
            }),
            "Enter the due date.");
  EXPECT_EQ(bad([](In& in) { in.due_date = "2025-04-30"; }), "The due date can't be before the invoice date.");
  EXPECT_EQ(bad([](In& in) {
              in.lines[1].account_id = 9999;
              in.lines[1].quantity = 0;
            }),
            "Line 2: Choose an account.");
  EXPECT_EQ(bad([&](In& in) { in.lines[0].account_id = inactive; }), "Line 1: That account is inactive.");
  EXPECT_EQ(bad([&](In& in) { in.lines[1].account_id = books.receivables; }),
            "Line 2: Choose what the invoice is for, such as Sales, not Accounts Receivable.");
  for (std::int64_t quantity : {0, -100})
    EXPECT_EQ(bad([&](In& in) { in.lines[1].quantity = quantity; }), "Line 2: the quantity must be more than zero.");
  // The maximum x 101 / 100 is about 1 % past the 64-bit range, so here the amount itself doesn't
  // fit, even after dividing.
  EXPECT_EQ(bad([](In& in) {
              in.lines[0].quantity = 9223372036854775807;
              in.lines[0].unit_price_cents = 101;
            }),
            "Line 1: Amounts are too large.");
  EXPECT_EQ(bad([&](In& in) { in.lines[1].tax_code_id = 9999; }), "Line 2: Choose a tax code.");
  // A date with no rate in force is refused, not taxed at zero.
  EXPECT_EQ(bad([&](In& in) {
              in.invoice_date = in.due_date = "2009-01-01";
              in.lines[0].tax_code_id = books.hst_ns;
            }),
            "Line 1: HST-NS has no rate in effect on 2009-01-01.");
  // Both amounts fit, but their sum is one past the maximum. The message names no line because the
  // document's sum fails, not a line.
  EXPECT_EQ(bad([](In& in) {
              in.lines[0].unit_price_cents = 9223372036854775807;
              in.lines[1].unit_price_cents = 1;
            }),
            "Amounts are too large.");
  // Has to come last: it turns GST/HST off for the rest of the test, and the cases with tax codes
  // above need it on.
  ASSERT_TRUE(modules::set_enabled(books.conn, {"sales"}));
  EXPECT_EQ(bad([&](In& in) { in.lines[1].tax_code_id = books.hst_ns; }),
            "Line 2: GST/HST is turned off for this company, so invoices can't charge tax.");
  // This is the invoice posted at the start; the refused saves added none.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoices"), 1);
}

TEST(InvoiceEntry, TaxOutside64BitsAndWrappingSumsAreRefused) {
  Books books;
  auto acme = books.customer("Acme");
  // A rate above 100 % on an amount near the top puts the tax outside 64 bits.
  ASSERT_TRUE(books.conn.execute("INSERT INTO tax_codes (code, name, collected_account_id) VALUES ('HUGE', 'Huge', ?1)",
                                 books.collected));
  auto huge = books.count("SELECT id FROM tax_codes WHERE code = 'HUGE'");
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) "
                         "VALUES (?1, 20000, '2000-01-01')",
                         huge));
  // 20000 basis points is 200 %, so the tax on 6000000000000000000 would be 12000000000000000000,
  // past the maximum of about 9.22 x 10^18. The amount itself fits, and the good first line shows
  // that the message picks out the right one.
  auto in = books.invoice(acme, "2025-05-01", {books.line(100, 100), books.line(100, 6000000000000000000, huge)});
  EXPECT_EQ(failure(invoices::save(books.conn, in, false)), "Line 2: Amounts are too large.");

  // Two lines' tax to the same account that fit apart but not together: the document total
  // is refused first, so the per-account sum never wraps either.
  in.lines = {books.line(100, 3000000000000000000, huge), books.line(100, 3000000000000000000, huge)};
  // A line's tax is 6000000000000000000, which fits, and so do the amounts together. The two taxes
  // together don't, so the refusal is for the document and names no line. Being a draft doesn't
  // spare it from the check.
  EXPECT_EQ(failure(invoices::save(books.conn, in, false)), "Amounts are too large.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoices"), 0);
}

// Calls journal_entry() directly, without save() and its own checks in front. The total passed in
// needn't match the lines, so the builder's arithmetic is tested alone.
TEST(InvoiceEntry, TheEntryBuilderChecksEveryNegationAndTaxSum) {
  Books books;
  using invoices::CheckedLine;
  // The range isn't symmetric: the lowest value is -9223372036854775808, one further from zero
  // than the highest, so its negation doesn't fit.
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // An amount at the bottom of the range can't be turned into a debit, nor mirrored for a credit note.
  std::vector<CheckedLine> lowest = {{books.sales_account, {}, {}, "", 100, min, min, 0}};
  // Sign 1 builds an invoice's entry and -1 the mirrored one of a credit note.
  for (int sign : {1, -1})
    EXPECT_EQ(failure(invoices::journal_entry(books.conn, "2025-05-01", "m", "Acme", lowest, 100, sign)),
              "Amounts are too large.")
        << sign;
  // Tax sums per account are checked, whatever the document total says.
  std::vector<CheckedLine> taxed = {{books.sales_account, {}, books.collected, "", 100, 0, 0, max},
                                    {books.sales_account, {}, books.collected, "", 100, 0, 0, 1}};
  // The two taxes share an account, and max + 1 is one past the range, although the total given is
  // just 100.
  EXPECT_EQ(failure(invoices::journal_entry(books.conn, "2025-05-01", "m", "Acme", taxed, 100, 1)),
            "Amounts are too large.");
  // The top of the range itself mirrors fine.
  std::vector<CheckedLine> highest = {{books.sales_account, {}, {}, "", 100, max, max, 0}};
  auto mirrored = invoices::journal_entry(books.conn, "2025-05-01", "m", "Acme", highest, max, -1);
  ASSERT_TRUE(mirrored) << failure(mirrored);
  // lines[0] is receivables, so lines[1] is the sales line: its credit of max has become a debit
  // of max.
  EXPECT_EQ(mirrored->lines[1].debit_cents, max);
}

TEST(InvoiceEntry, CreditNoteStoresPositiveFiguresAndMirrorsOnlyItsEntry) {
  Books books;
  auto acme = books.customer("Acme");
  // Moves the invoice counter alone. CN-1001 below then shows that credit notes count on a
  // sequence of their own.
  ASSERT_TRUE(books.conn.execute("UPDATE invoice_settings SET next_number = 1042"));
  auto in = books.invoice(acme, "2025-06-02", {books.line(100, 10000, books.hst_ns)}, true);
  in.due_date = "2025-01-01";  // before the invoice date: fine for a credit note, which is due on its date
  auto id = invoices::save(books.conn, in, true);
  ASSERT_TRUE(id) << failure(id);
  // The row holds 1400 and 11400 as positive figures, with is_credit telling it apart from an
  // invoice. Code that adds up documents has to apply the sign itself.
  EXPECT_EQ(books.text("SELECT invoice_number || ' ' || due_date || ' ' || tax_cents || ' ' || total_cents || ' ' || "
                       "is_credit FROM invoices WHERE id = " +
                       std::to_string(*id)),
            "CN-1001 2025-06-02 1400 11400 1");
  auto entry = entry_of(books, *id);
  EXPECT_EQ(books.text("SELECT memo FROM journal_entries WHERE id = " + std::to_string(entry)),
            "Credit note CN-1001 to Acme");
  // The sides are swapped compared with an invoice: receivables is credited with the total, 11400,
  // while sales and tax are debited with 10000 and 1400.
  EXPECT_EQ(books.lines_of(entry),
            (std::vector<StoredLine>{
                {"1100", "Acme", 0, 11400}, {"4000", "Acme", 10000, 0}, {"2100", "GST/HST credited", 1400, 0}}));
  // The invoice counter stays at 1042; the credit note moved its own from 1001 to 1002.
  EXPECT_EQ(books.text("SELECT next_number || '/' || credit_next_number FROM invoice_settings"), "1042/1002");
}

TEST(InvoiceEntry, ZeroAndNegativeLinesAndTaxGroupedByAccount) {
  Books books;
  auto acme = books.customer("Acme");
  auto second_tax = books.account("2400");
  // GST tax now goes to 2400 while HST-NS stays on 2100, so the entry needs two tax lines.
  ASSERT_TRUE(
      books.conn.execute("UPDATE tax_codes SET collected_account_id = ?1 WHERE id = ?2", second_tax, books.gst));
  // Line 2 is zero but carries tax of... nothing; line 4 is a discount on its own account.
  auto in = books.invoice(acme, "2025-06-02",
                          {books.line(100, 10000, books.gst),
                           books.line(100, 0, books.hst_ns),
                           books.line(100, 5000, books.hst_ns),
                           {books.account("4200"), "Discount", 100, -1000, std::nullopt}});
  auto id = invoices::save(books.conn, in, true);
  ASSERT_TRUE(id) << failure(id);
  // The lines come to 10000 + 0 + 5000 - 1000 = 14000, and tax is 500 for GST plus 700 for HST-NS,
  // so receivables gets 15200. The zero line is left out. The discount becomes a debit of 1000,
  // not a negative credit. Account 2100 comes before 2400 although the GST line is first on the
  // invoice, so the tax lines don't follow the order of the invoice lines.
  EXPECT_EQ(books.lines_of(entry_of(books, *id)), (std::vector<StoredLine>{{"1100", "Acme", 15200, 0},
                                                                           {"4000", "Acme", 0, 10000},
                                                                           {"4000", "Acme", 0, 5000},
                                                                           {"4200", "Discount", 1000, 0},
                                                                           {"2100", "GST/HST charged", 0, 700},
                                                                           {"2400", "GST/HST charged", 0, 500}}));
}

TEST(InvoiceEntry, ATaxOnAZeroAmountLineStillCounts) {
  Books books;
  auto acme = books.customer("Acme");
  // The journal line of a zero amount is left out, but its tax still goes to the tax account.
  std::vector<invoices::CheckedLine> lines = {{books.sales_account, {}, books.collected, "", 100, 0, 0, 30},
                                              {books.sales_account, {}, {}, "", 100, 1000, 1000, 0}};
  auto entry = invoices::journal_entry(books.conn, "2025-05-01", "m", "Acme", lines, 1030, 1);
  ASSERT_TRUE(entry) << failure(entry);
  // Receivables, the 1000 sale and the tax of 30. Dropping the zero line together with its tax
  // would leave debits of 1030 against credits of 1000.
  ASSERT_EQ(entry->lines.size(), 3u);
  EXPECT_EQ(entry->lines[1].credit_cents, 1000);
  EXPECT_EQ(entry->lines[2].account_id, books.collected);
  EXPECT_EQ(entry->lines[2].credit_cents, 30);
}

TEST(InvoiceEntry, RefusedPostingsLeaveTheDraftTheCounterAndTheBooksAsTheyWere) {
  Books books;
  auto acme = books.customer("Acme");
  // A draft with one line of 2000, which the attempts below try to post with other dates and
  // lines.
  auto draft = invoices::save(books.conn, books.invoice(acme, "2025-01-15", {books.line(100, 2000)}), false);
  ASSERT_TRUE(draft);
  // A tax code with a rate but no collected-tax account makes the entry unbalanced.
  ASSERT_TRUE(books.conn.execute("UPDATE tax_codes SET collected_account_id = NULL WHERE id = ?1", books.gst));
  books.lock("2025-01-31");
  // Holds the draft's old line of 2000. An attempt that replaced the lines and was refused
  // afterwards without undoing it would show up in the comparison.
  const auto before = books.snapshot();

  // Setting the id turns the input into a change of the stored draft, so a refusal must keep the
  // old draft and not merely avoid adding a new row.
  auto attempt = [&](InvoiceInput in) {
    in.id = *draft;
    return failure(invoices::save(books.conn, in, true));
  };
  // Dated inside the locked period; the later attempts use February, so the lock doesn't answer
  // for them.
  EXPECT_EQ(attempt(books.invoice(acme, "2025-01-20", {books.line(100, 5000)})),
            "The books are locked through 2025-01-31, so nothing dated 2025-01-20 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  // GST on 5000 is 250, so receivables is debited 5250. With no account to take the tax, just 5000
  // is credited, and the balance check on the entry refuses it.
  EXPECT_EQ(attempt(books.invoice(acme, "2025-02-20", {books.line(100, 5000, books.gst)})),
            "Debits ($52.50) and credits ($50.00) must be equal.");
  EXPECT_EQ(attempt(books.invoice(acme, "2025-02-20", {})), "Add at least one line.");
  // The two lines cancel out, 100 - 100 = 0: negative lines are allowed, but a posted document has
  // to come to more than zero.
  EXPECT_EQ(attempt(books.invoice(acme, "2025-02-20", {books.line(100, 100), books.line(100, -100)})),
            "The total must be more than zero.");
  // This message is for a line with no account at all, which a draft may have. An account id that
  // doesn't exist gets "Choose an account." instead.
  EXPECT_EQ(
      attempt(books.invoice(acme, "2025-02-20", {books.line(100, 100), {std::nullopt, "", 100, 100, std::nullopt}})),
      "Line 2: choose an account.");
  EXPECT_EQ(books.snapshot(), before);

  // The next posting that works gets the number the refused ones would have had.
  EXPECT_EQ(attempt(books.invoice(acme, "2025-02-20", {books.line(100, 5000)})), "");
  // The draft keeps its row and takes INV-1001, so refused postings leave no gap in the numbers.
  EXPECT_EQ(books.text("SELECT invoice_number FROM invoices WHERE id = " + std::to_string(*draft)), "INV-1001");
}

TEST(InvoiceEntry, DraftsAreSavedAgainWithTheirNewLines) {
  Books books;
  auto acme = books.customer("Acme");
  auto other = books.customer("Other");
  auto in = books.invoice(acme, "2025-01-15", {books.line(100, 2000), books.line(100, 3000), {}});
  in.lines[2].quantity = 100;
  in.lines[2].account_id = std::nullopt;  // a draft may have a line without an account
  auto id = invoices::save(books.conn, in, false);
  ASSERT_TRUE(id) << failure(id);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = " + std::to_string(*id)), 3);
  // The same id with another customer, kind and set of lines: the save must overwrite the draft
  // and return the id it was given.
  in.id = *id;
  in.customer_id = other;
  in.is_credit = true;
  in.lines = {books.line(100, 700)};
  EXPECT_EQ(invoices::save(books.conn, in, false), *id);
  EXPECT_EQ(books.text("SELECT customer_id || ' ' || is_credit || ' ' || total_cents || ' ' || status FROM invoices "
                       "WHERE id = " +
                       std::to_string(*id)),
            std::to_string(other) + " 1 700 draft");
  // The new line replaces the three old ones; it isn't added to them.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = " + std::to_string(*id)), 1);
  // Both counters are where they started, since a number is taken on posting and not when a draft
  // is saved, whichever kind it is.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoice_settings WHERE next_number = 1001 AND credit_next_number = 1001"),
            1);
}

TEST(InvoiceEntry, ACounterAtTheTopRefusesThePostingAndWritesNothing) {
  Books books;
  auto acme = books.customer("Acme");
  // Both counters sit at the 64-bit maximum. Using that number would mean storing the one after
  // it, which doesn't fit, so the posting has to be refused.
  ASSERT_TRUE(
      books.conn.execute("UPDATE invoice_settings SET next_number = 9223372036854775807, "
                         "credit_next_number = 9223372036854775807"));
  // Taken after the UPDATE because the snapshot includes both counters.
  const auto before = books.snapshot();
  EXPECT_EQ(failure(invoices::save(books.conn, books.invoice(acme, "2025-05-01", {books.line(100, 100)}), true)),
            "The next invoice number is too large. Set a smaller one under Settings > Invoicing.");
  // The credit note checks its own counter and has its own message.
  EXPECT_EQ(failure(invoices::save(books.conn, books.invoice(acme, "2025-05-01", {books.line(100, 100)}, true), true)),
            "The next credit note number is too large.");
  // Neither attempt may leave a document, a line or a journal entry behind, and the counters must
  // not have wrapped.
  EXPECT_EQ(books.snapshot(), before);
}
