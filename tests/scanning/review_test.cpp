// The context block, the proposal and the acceptance, against real company files.
#include <gtest/gtest.h>

#include "inventory/items.hpp"
#include "payables/attachments.hpp"
#include "payables/books.hpp"
#include "scanning/context.hpp"
#include "scanning/review.hpp"
#include "scanning/scanning_json.hpp"
#include "support/table_rows.hpp"

namespace review = scanning::review;
namespace extract = scanning::extract;
using payables_tests::Books;
using testing_support::failure;

namespace {

extract::ExtractedLine line(std::string amount, std::string description = "Item", bool taxed = true) {
  extract::ExtractedLine l;
  l.description = std::move(description);
  l.amount = std::move(amount);
  l.gst_hst_applies = taxed;
  return l;
}

extract::Extraction reading(std::vector<extract::ExtractedLine> lines, std::string vendor = "Acme Supply") {
  extract::Extraction x;
  x.vendor.name = std::move(vendor);
  x.invoice_date = "2025-03-01";
  x.lines = std::move(lines);
  return x;
}

// The province is set to Ontario, so with sales tax on, HST-ON at 13% is the code a taxed line
// gets unless a test changes the province or the vendor's default.
struct ScanBooks : Books {
  ScanBooks() { EXPECT_TRUE(conn.execute("UPDATE company_info SET province = 'ON' WHERE id = 1")); }
  std::int64_t item(std::optional<std::string> sku, const std::string& name, bool active = true,
                    std::optional<std::int64_t> account = {}) {
    inventory::Item i;
    i.sku = std::move(sku);
    i.name = name;
    i.is_active = active;
    i.account_id = account;
    auto id = inventory::save_item(conn, i);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
  // today lies a month after the date in reading(), so a bill date taken from the wrong one shows
  // up. On failure the test is marked failed and an empty proposal comes back, which keeps the
  // caller from dereferencing an error.
  review::ScanProposal propose(const extract::Extraction& x, const std::string& today = "2025-04-01") {
    auto p = review::propose(conn, x, scanning::Usage{"Claude", "m"}, today);
    EXPECT_TRUE(p) << failure(p);
    return p ? *p : review::ScanProposal{};
  }
};

}  // namespace

TEST(ReviewText, AmountsNamesAndNumbers) {
  struct Amount {
    const char* text;
    std::optional<std::int64_t> hundredths;
  };
  // Commas are dropped and the third decimal rounds half up, so 1.234,56 becomes 1.23456 and then
  // 123. A result may reach 9223372036854775807, the largest std::int64_t: 92233720368547758.065
  // rounds to it exactly, while .075 rounds one past it and is refused. The check is on the value
  // and not on the digit count, which is why a long run of leading zeros still reads as 100.
  for (const auto& a : std::vector<Amount>{{"$1,234.56", 123456},
                                           {"(12.50)", -1250},
                                           {"-12.50", -1250},
                                           {" 12.345 ", 1235},
                                           {"12.344", 1234},
                                           {"0.005", 1},
                                           {"1.234,56", 123},
                                           {"n/a", std::nullopt},
                                           {"1.2.3", std::nullopt},
                                           {".", std::nullopt},
                                           {".5", 50},
                                           {"7", 700},
                                           {"92233720368547758.07", 9223372036854775807},
                                           {"92233720368547758.08", std::nullopt},
                                           {"92233720368547758.065", 9223372036854775807},
                                           {"92233720368547758.075", std::nullopt},
                                           {"0000000000000000000000000001.00", 100},
                                           {"99999999999999999999999", std::nullopt}})
    EXPECT_EQ(review::parse_hundredths(a.text), a.hundredths) << a.text;

  // The first nine digits are the business number. Letters and blanks are passed over, and eight
  // digits are too few.
  EXPECT_EQ(review::business_number("123456789RT0001"), "123456789");
  EXPECT_EQ(review::business_number("12345 6789"), "123456789");
  EXPECT_EQ(review::business_number("RT 12345678"), std::nullopt);

  // The key is in lower case, accented capitals included, without blanks and punctuation, and
  // loses one company ending. Coastal Corp. Ltd. keeps corp since one ending goes, and AB Ltd
  // keeps its ending because just ab would be left.
  for (const auto& [name, key] : std::vector<std::pair<const char*, const char*>>{
           {"Acme Supply Co.", "acmesupply"},
           {"ACME SUPPLY", "acmesupply"},
           {"Bolt & Nut Ltd.", "boltnut"},
           {"AB Ltd", "abltd"},
           {"Coastal Corp. Ltd.", "coastalcorp"},
           {"Café Ñandú Ltee", "caféñandú"},
           {"Café Ñandú Ltée", "caféñandúltée"},  // endings are compared as bytes
           {"ÉCOLE  ÉTÉ inc", "écoleété"}})
    EXPECT_EQ(review::name_key(name), key) << name;

  auto prefixed = review::prefixed("New vendor", Error::invalid("Enter the vendor's name."));
  EXPECT_EQ(prefixed.message(), "New vendor: Enter the vendor's name.");
  // An error about the input gets the prefix, while a database error passes through unchanged, as
  // it says nothing about the part being entered.
  EXPECT_EQ(review::prefixed("x", Error::database("disk")).message(), "disk");
}

TEST(Context, ReadsTheBooksAndWritesTwelveLines) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  ASSERT_TRUE(books.conn.execute("UPDATE company_info SET name = 'Harbour', province = NULL WHERE id = 1"));
  auto acme = books.vendor("Acme \"Best\" \\ Café");
  auto old = books.vendor("Old Co");
  // An inactive vendor stays in the context, whereas an inactive item is left out below.
  ASSERT_TRUE(
      books.conn.execute("UPDATE vendors SET is_active = 0, tax_number = '1 RT', city = 'Truro' WHERE id = ?1", old));
  auto never_a = books.item({}, "Never A");
  auto recent = books.item("R-1", "Recent");
  auto older = books.item({}, "Older");
  auto never_b = books.item({}, "Never B");
  books.item({}, "Inactive", false);
  auto with_item = [&](std::int64_t item, const std::string& date) {
    auto l = books.line("5000", 100);
    l.item_id = item;
    l.quantity = 100;
    ASSERT_TRUE(payables::bills::save(books.conn, books.bill(acme, {l}, {}, date, date), false));
  };
  // Older gets its 2023-12-31 bill first and its 2023-01-01 bill last. The items must sort by the
  // latest bill date, so neither the order of entry nor the last bill saved may count.
  with_item(older, "2023-12-31");
  with_item(recent, "2024-03-01");
  with_item(older, "2023-01-01");

  auto context = review::context(books.conn);
  ASSERT_TRUE(context) << failure(context);
  std::vector<std::int64_t> order;
  for (const auto& i : context->items) order.push_back(i.id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{recent, older, never_b, never_a}));
  auto text = extract::context_text(*context);
  ASSERT_TRUE(text);
  auto lines = [&] {
    std::vector<std::string> out;
    std::string rest = *text;
    for (std::size_t at; (at = rest.find('\n')) != std::string::npos; rest = rest.substr(at + 1))
      out.push_back(rest.substr(0, at));
    out.push_back(rest);
    return out;
  }();
  // Four blocks of three lines each: an opening tag, one line of JSON and a closing tag. The JSON
  // of the company, vendors, items and accounts is therefore at 1, 4, 7 and 10.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "<company>");
  EXPECT_EQ(lines[1], R"({"name":"Harbour","province":null})");
  EXPECT_EQ(lines[4],
            "[{\"id\":" + std::to_string(acme) + R"(,"name":"Acme \"Best\" \\ Café","tax_number":null,"city":null},)" +
                "{\"id\":" + std::to_string(old) + R"(,"name":"Old Co","tax_number":"1 RT","city":"Truro"}])");
  EXPECT_TRUE(lines[7].starts_with("[{\"id\":" + std::to_string(recent) + R"(,"sku":"R-1","name":"Recent"},{"id")"))
      << lines[7];
  EXPECT_EQ(lines[11], "</accounts>");
  EXPECT_FALSE(text->ends_with("\n"));
  // Accounts: active asset, cost-of-sales and expense accounts by number as text, never 2000.
  for (const auto& a : context->accounts) {
    EXPECT_NE(a.number, "2000");
    EXPECT_TRUE(a.type == "asset" || a.type == "cost_of_sales" || a.type == "expense") << a.type;
  }
  EXPECT_TRUE(std::is_sorted(context->accounts.begin(), context->accounts.end(),
                             [](const auto& a, const auto& b) { return a.number < b.number; }));

  // The grouped item statement gives the rows and order of the correlated one it replaces.
  auto correlated = books.conn.query(
      "SELECT id FROM inventory_items WHERE is_active = 1\n"
      "ORDER BY (SELECT MAX(b.bill_date) FROM bill_lines l JOIN bills b ON b.id = l.bill_id WHERE l.item_id = "
      "inventory_items.id) DESC,\n"
      "id DESC\n"
      "LIMIT ?1",
      std::int64_t{2000});
  ASSERT_TRUE(correlated);
  // MAX is NULL for an item without bill lines, and NULL sorts last under DESC. The statement
  // behind context() has to treat those items the same way.
  auto ids = correlated->collect([](db::Statement& s) { return s.int64(0); });
  EXPECT_EQ(*ids, order);

  books.modules({"sales_tax", "purchases", "invoice_scanning"});
  auto without = review::context(books.conn);
  EXPECT_TRUE(without->items.empty());
  EXPECT_NE(extract::context_text(*without)->find("<items>\n[]\n</items>"), std::string::npos);
}

TEST(Propose, MatchesVendorsItemsAndAccounts) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  auto acme = books.vendor("Acme Supply Ltd.");
  auto other = books.vendor("Other", 45);
  // Other is inactive and its name isn't on the invoice, so the number has to be what finds it.
  ASSERT_TRUE(
      books.conn.execute("UPDATE vendors SET tax_number = '123456789 RT0001', is_active = 0 WHERE id = ?1", other));
  auto freight = books.account("5100");
  auto stock_item = books.item("AB-1", "Widget", false, books.account("1200"));
  auto named = books.item({}, "  Gadget ");
  auto hst = books.tax_code("HST-ON");

  auto x = reading({line("100.00", " Widgets "), line("TBD"), line("$33.33", "gadget"), line("5", "Shipping", false)});
  x.vendor.tax_number = "RT 123456789";
  // This id points at Acme while the tax number points at Other. The business number wins, even
  // over an id the service matched.
  x.vendor.matched_vendor_id = acme;
  x.lines[0].product_code = " ab-1 ";
  x.lines[0].is_inventory = true;
  x.lines[0].quantity = "2";
  x.lines[2].is_inventory = true;
  // No item has this id, so it is passed over and the description decides: gadget matches the
  // stored Gadget without regard to case.
  x.lines[2].matched_item_id = 99999;
  x.lines[2].quantity = "-1";
  x.lines[3].account_id = freight;
  auto p = books.propose(x);
  EXPECT_EQ(p.vendor.existing_id, other);
  EXPECT_EQ(p.vendor.existing_name, "Other");
  EXPECT_EQ(p.vendor.matched_by, "GST/HST number");
  EXPECT_EQ(p.bill_date, "2025-03-01");
  EXPECT_EQ(p.due_date, "2025-04-15");  // the matched vendor's terms
  EXPECT_EQ(p.warnings, (std::vector<std::string>{"Line 2: the amount \"TBD\" couldn't be read."}));
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0].description, "Widgets");
  EXPECT_EQ(p.lines[0].existing_item_id, stock_item);
  EXPECT_EQ(p.lines[0].item_matched_by, "product code");
  // The account of the stored item is used. Gadget has none, so its line falls back to 5000.
  EXPECT_EQ(p.lines[0].account_id, books.account("1200"));
  EXPECT_EQ(p.lines[0].quantity, 200);
  EXPECT_EQ(p.lines[0].tax_code_id, hst);
  EXPECT_EQ(p.lines[1].existing_item_id, named);
  EXPECT_EQ(p.lines[1].existing_item_name, "Gadget");
  EXPECT_EQ(p.lines[1].item_matched_by, "name");
  EXPECT_EQ(p.lines[1].account_id, books.account("5000"));
  // The reading said -1; a negative quantity is left empty, not turned into a positive one.
  EXPECT_EQ(p.lines[1].quantity, std::nullopt);
  EXPECT_EQ(p.lines[2].account_id, freight);
  EXPECT_EQ(p.lines[2].tax_code_id, std::nullopt);
  EXPECT_FALSE(p.lines[2].is_inventory);

  // Without a business number the service's id decides, then the name; an unknown id is passed over.
  x.vendor.tax_number = "12345678";
  EXPECT_EQ(books.propose(x).vendor.existing_id, acme);
  x.vendor.matched_vendor_id = 12345;
  x.vendor.name = "ACME SUPPLY";
  auto by_name = books.propose(x);
  EXPECT_EQ(by_name.vendor.existing_id, acme);
  EXPECT_EQ(by_name.vendor.matched_by, "name");
  EXPECT_EQ(by_name.due_date, "2025-03-31");
}

TEST(Propose, DatesTermsAndTheNewVendor) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  auto x = reading({line("10")}, " New Shop ");
  // 30 February has the right form but is no date, so today takes its place. The due date on the
  // next line is then before the bill date and can't be used either.
  x.invoice_date = "2025-02-30";
  x.due_date = "2025-01-01";
  x.vendor.terms_days = 400;
  // The province is trimmed and put in capitals, but a full name such as Ontario further down
  // isn't translated; it is left empty.
  x.vendor.province = " on ";
  x.vendor.email = "  ";
  x.vendor.tax_number = " 123456789RT0001 ";
  auto p = books.propose(x, "2025-04-01");
  EXPECT_EQ(p.bill_date, "2025-04-01");
  EXPECT_EQ(p.warnings.front(), "The invoice date couldn't be read, so today's date is filled in.");
  EXPECT_EQ(p.due_date, "2026-04-01");  // terms clamped to 365; a due date before the bill date is replaced
  EXPECT_EQ(p.vendor.existing_id, std::nullopt);
  const auto& v = p.vendor.new_vendor;
  EXPECT_EQ(v.name, "New Shop");
  EXPECT_EQ(v.province, "ON");
  EXPECT_EQ(v.email, std::nullopt);
  EXPECT_EQ(v.tax_number, "123456789RT0001");
  EXPECT_EQ(v.terms_days, 365);
  EXPECT_EQ(v.default_account_id, books.account("5000"));
  EXPECT_EQ(v.default_tax_code_id, books.tax_code("HST-ON"));

  x.vendor.province = "Ontario";
  // Terms are held between 0 and 365, so -5 becomes 0 here as 400 became 365 above.
  x.vendor.terms_days = -5;
  x.invoice_date = "2025-03-01";
  x.due_date = " 2025-03-20 ";
  x.is_credit_note = false;
  p = books.propose(x);
  EXPECT_EQ(p.vendor.new_vendor.province, std::nullopt);
  EXPECT_EQ(p.due_date, "2025-03-20");
  EXPECT_EQ(p.vendor.new_vendor.terms_days, 0);
  x.is_credit_note = true;
  // A credit note is due on its own date, so the due date of 20 March that was used a moment ago
  // is passed over.
  EXPECT_EQ(books.propose(x).due_date, "2025-03-01");
  // A today that isn't a date fails only when it is needed.
  x.invoice_date = std::nullopt;
  EXPECT_FALSE(review::propose(books.conn, x, {}, "someday"));
}

TEST(Propose, TaxChecksAndTotals) {
  struct Case {
    const char* name;
    std::vector<std::string> amounts;
    std::optional<std::string> invoice_tax;
    std::optional<std::string> total;
    // An empty entry means the tax code's own figure stands. A number replaces it for that line.
    std::vector<std::optional<std::int64_t>> tax_cents;
    std::vector<std::string> warnings;
  };
  // Each line is taxed at 13% and rounded by itself: 100.00 gives 13.00 and 33.33 gives 4.33,
  // together 17.33. One cent more goes onto the larger line as 1301, while 17.40 is seven cents
  // off and leads to a warning. Size is measured without the sign: 50.00 and -50.00 tie, the later
  // one is picked, and -650 plus 1 is -649. The total may be a cent off 113.00 but not two.
  for (const auto& c : std::vector<Case>{
           {"codes agree", {"100.00", "33.33"}, "17.33", "150.66", {std::nullopt, std::nullopt}, {}},
           {"one cent onto the largest line", {"100.00", "33.33"}, "17.34", "150.67", {1301, std::nullopt}, {}},
           {"too far apart",
            {"100.00", "33.33"},
            "17.40",
            std::nullopt,
            {std::nullopt, std::nullopt},
            {"The invoice shows $17.40 of GST/HST, but the tax codes work out to $17.33. Check the tax code on each "
             "line."}},
           {"the later of two equal lines", {"50.00", "-50.00"}, "0.01", std::nullopt, {std::nullopt, -649}, {}},
           {"total off by one cent passes", {"100.00"}, std::nullopt, "113.01", {std::nullopt}, {}},
           {"total off by two cents",
            {"100.00"},
            std::nullopt,
            "113.02",
            {std::nullopt},
            {"The lines add up to $113.00 with tax, but the invoice total is $113.02. Check for a missed or misread "
             "line."}},
       }) {
    ScanBooks books;
    books.modules({"sales_tax", "purchases", "invoice_scanning"});
    std::vector<extract::ExtractedLine> lines;
    for (const auto& a : c.amounts) lines.push_back(line(a));
    auto x = reading(lines);
    x.gst_hst_total = c.invoice_tax;
    x.total = c.total;
    auto p = books.propose(x);
    std::vector<std::optional<std::int64_t>> taxes;
    for (const auto& l : p.lines) taxes.push_back(l.tax_cents);
    EXPECT_EQ(taxes, c.tax_cents) << c.name;
    EXPECT_EQ(p.warnings, c.warnings) << c.name;
  }
}

TEST(Propose, TheSmallLineWhoseAdjustmentWouldFlipItsSign) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "invoice_scanning"});
  ASSERT_TRUE(books.conn.execute("UPDATE company_info SET province = 'AB' WHERE id = 1"));
  auto gst = books.one("SELECT id FROM tax_codes WHERE code = 'GST'");
  ASSERT_GT(gst, 0);
  auto vendor = books.vendor("Acme Supply");
  ASSERT_TRUE(books.conn.execute("UPDATE vendors SET default_tax_code_id = ?1 WHERE id = ?2", gst, vendor));
  auto x = reading({line("0.10")});
  x.gst_hst_total = "-0.01";
  auto p = books.propose(x);
  EXPECT_EQ(p.lines[0].tax_code_id, gst);
  EXPECT_EQ(p.lines[0].tax_cents, std::nullopt);
  EXPECT_TRUE(p.warnings.empty());
  x.gst_hst_total = "0.00";
  EXPECT_EQ(books.propose(x).lines[0].tax_cents, 0);
}

TEST(Propose, TaxesTheBooksCantClaimCurrencyAndDuplicates) {
  ScanBooks books;
  books.modules({"purchases", "invoice_scanning"});
  auto acme = books.vendor("Acme Supply");
  auto rent = books.account("5000");
  // Stored in small letters while the invoice says INV-77 with blanks around it. The check for
  // duplicates ignores both differences.
  ASSERT_TRUE(payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 100)}, "inv-77"), false));
  auto voided_or_credit = books.bill(acme, {books.line("5000", 100)}, "INV-78");
  voided_or_credit.is_credit = true;
  ASSERT_TRUE(payables::bills::save(books.conn, voided_or_credit, false));

  auto x = reading({line("100.00"), line("-150.00")});
  x.invoice_number = " INV-77 ";
  x.gst_hst_total = "13.00";
  x.other_tax_total = "7.00";
  // The figures agree, so no total warning joins the two expected ones: 100.00 - 150.00 + 13.00 +
  // 7.00 is -30.00.
  x.total = "-30.00";
  x.currency = " usd ";
  auto p = books.propose(x);
  ASSERT_EQ(p.lines.size(), 4u);
  EXPECT_EQ(p.lines[0].tax_code_id, std::nullopt);  // no tax codes with GST/HST off
  // With GST/HST off the tax can't be claimed back, so it is part of the cost and becomes a line
  // of its own. Provincial tax gets one as well.
  EXPECT_EQ(p.lines[2].description, "GST/HST (not claimable)");
  EXPECT_EQ(p.lines[2].amount_cents, 1300);
  EXPECT_EQ(p.lines[2].account_id, rent);
  EXPECT_EQ(p.lines[3].description, "Provincial sales tax");
  EXPECT_EQ(p.lines[3].amount_cents, 700);
  EXPECT_EQ(p.bill_number, "INV-77");
  EXPECT_EQ(p.warnings,
            (std::vector<std::string>{"The invoice is in usd. Convert the amounts to Canadian dollars before posting.",
                                      "INV-77 from Acme Supply has already been entered (dated 2025-03-01)."}));
  EXPECT_EQ(scanning::review::to_json(p.lines[2]).dump(),
            R"J({"description":"GST/HST (not claimable)","accountId":)J" + std::to_string(rent) +
                R"(,"amountCents":1300,"taxCodeId":null,"taxCents":null,"quantity":null,"isInventory":false,)"
                R"("existingItemId":null,"existingItemName":null,"itemMatchedBy":null,"newItem":null})");

  x.invoice_number = "INV-78";  // only a credit note has that number
  x.other_tax_total = "0.00";
  x.total = std::nullopt;
  x.currency = "cad";
  p = books.propose(x);
  // gtest evaluates the message just when the expectation fails, and then the list has an entry,
  // so front() is never called on an empty one.
  EXPECT_TRUE(p.warnings.empty()) << p.warnings.front();
  EXPECT_EQ(p.lines.size(), 3u);
  x.is_credit_note = true;
  // A bill is compared with bills and a credit note with credit notes, so the stored INV-78 counts
  // from here on.
  EXPECT_EQ(books.propose(x).warnings.size(), 1u);
  x.vendor.name = "Someone Else";
  EXPECT_TRUE(books.propose(x).warnings.empty());
}

TEST(Propose, NewItemsAndInventoryOff) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  std::string long_name = std::string(118, 'a') + "\u00e9\u00e9\u00e9";  // 121 characters, 124 bytes
  auto x = reading({line("10", "  " + long_name + "  ")});
  x.lines[0].is_inventory = true;
  x.lines[0].product_code = "NEW-1";
  auto p = books.propose(x);
  ASSERT_TRUE(p.lines[0].new_item);
  // The name is cut to 120 characters, counted as characters: two of the three é stay whole.
  // Cutting at 120 bytes would have kept one.
  EXPECT_EQ(p.lines[0].new_item->name, std::string(118, 'a') + "\u00e9\u00e9");
  EXPECT_EQ(p.lines[0].new_item->sku, "NEW-1");
  EXPECT_EQ(p.lines[0].new_item->account_id, books.account("5000"));

  books.modules({"sales_tax", "purchases", "invoice_scanning"});
  p = books.propose(x);
  EXPECT_FALSE(p.lines[0].new_item);
  EXPECT_TRUE(p.lines[0].is_inventory);
  x.lines.clear();
  EXPECT_EQ(books.propose(x).warnings.back(), "No line items could be read. Add them on the bill.");
}

TEST(Propose, HostileReadingsEndInAMessageNeverACrash) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "invoice_scanning"});
  // Each amount is the largest that fits, so adding two of them already overflows. The sums must
  // be checked and end in a message.
  std::vector<extract::ExtractedLine> many(10000, line("92233720368547758.07"));
  auto x = reading(many);
  x.total = "1.00";
  auto p = review::propose(books.conn, x, {}, "2025-04-01");
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message(), "Amounts are too large.");
  x.total = std::nullopt;
  x.gst_hst_total = "-92233720368547758.07";
  EXPECT_EQ(review::propose(books.conn, x, {}, "2025-04-01").error().message(), "Amounts are too large.");
  // The number of lines isn't what is refused: 10000 small ones pass.
  x = reading(std::vector<extract::ExtractedLine>(10000, line("1.00")));
  auto fine = review::propose(books.conn, x, {}, "2025-04-01");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->lines.size(), 10000u);
}

namespace {

const payables::attachments::Attachment invoice_file{" scan.pdf ", "application/pdf",
                                                     payables::attachments::encode_base64("%PDF-1.4 bytes\0\xff")};

review::AcceptLine accept_line(std::int64_t account, std::int64_t cents) {
  review::AcceptLine l;
  l.account_id = account;
  l.amount_cents = cents;
  l.description = "line";
  return l;
}

// Inactive here, yet accept() has to store the item as active; the same is checked for the vendor.
inventory::Item new_item(std::optional<std::string> sku, std::string name) {
  inventory::Item i;
  i.sku = std::move(sku);
  i.name = std::move(name);
  i.is_active = false;
  return i;
}

}  // namespace

TEST(Accept, CreatesTheVendorItemsDraftBillAndAttachment) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  review::ScanAccept scan;
  scan.new_vendor = payables::vendors::Vendor{};
  scan.new_vendor->name = "Fresh Vendor";
  scan.new_vendor->is_active = false;
  scan.bill_number = "F-1";
  scan.bill_date = "2025-03-01";
  scan.due_date = "2025-03-31";
  scan.attachment = invoice_file;
  auto purchases = books.account("5000");
  auto first = accept_line(purchases, 1000);
  // This code and AB-1 on the second line are the same once trimmed and compared without case. One
  // item is made, under the name that comes first.
  first.new_item = new_item(" ab-1 ", "First name");
  first.quantity = 300;
  auto second = accept_line(purchases, 2000);
  second.new_item = new_item("AB-1", "Second name");
  auto third = accept_line(purchases, 300);
  // A code of blanks counts as no code, so this item goes by its name key, blankcode. The fifth
  // line has the same key without Ltd and shares the item.
  third.new_item = new_item("  ", "Blank Code Ltd");
  auto fourth = accept_line(purchases, 400);
  fourth.new_item = new_item({}, "Other Item");
  auto fifth = accept_line(purchases, 500);
  fifth.new_item = new_item({}, "blank code");
  auto plain = accept_line(purchases, 50);
  plain.quantity = 700;
  scan.lines = {first, second, third, fourth, fifth, plain};
  auto id = review::accept(books.conn, scan);
  ASSERT_TRUE(id) << failure(id);

  auto bill = payables::bills::get(books.conn, *id);
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->bill.status, "draft");
  EXPECT_EQ(bill->bill.vendor_name, "Fresh Vendor");
  EXPECT_EQ(books.one("SELECT is_active FROM vendors WHERE name = 'Fresh Vendor'"), 1);
  EXPECT_EQ(books.one("SELECT count(*) FROM inventory_items"), 3);  // AB-1, Blank Code, Other Item
  EXPECT_EQ(books.one("SELECT count(*) FROM inventory_items WHERE is_active = 1"), 3);
  ASSERT_EQ(bill->lines.size(), 6u);
  EXPECT_EQ(bill->lines[0].item_id, bill->lines[1].item_id);
  EXPECT_EQ(bill->lines[0].item_name, "First name");
  EXPECT_EQ(bill->lines[2].item_id, bill->lines[4].item_id);  // a blank code goes by the name's key
  EXPECT_NE(bill->lines[2].item_id, bill->lines[3].item_id);
  EXPECT_EQ(bill->lines[0].quantity, 300);
  EXPECT_EQ(bill->lines[5].quantity, std::nullopt);  // no item, no quantity
  auto stored = payables::attachments::get(books.conn, *id);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->file_name, "scan.pdf");
  EXPECT_EQ((*stored)->data_base64, invoice_file.data_base64);

  // A credit note is due on its date, and an existing vendor wins over a new one.
  scan.existing_vendor_id = bill->bill.vendor_id;
  // scan still holds the due date of 31 March and the new vendor. Neither is used: the credit note
  // gets 1 March and the count of vendors stays at 1.
  scan.is_credit = true;
  scan.bill_number = "C-1";
  scan.lines = {accept_line(purchases, 100)};
  auto credit = review::accept(books.conn, scan);
  ASSERT_TRUE(credit) << failure(credit);
  EXPECT_EQ(payables::bills::get(books.conn, *credit)->bill.due_date, "2025-03-01");
  EXPECT_EQ(books.one("SELECT count(*) FROM vendors"), 1);
}

TEST(Accept, AnyRefusalLeavesEveryTableAsItWas) {
  ScanBooks books;
  books.modules({"sales_tax", "purchases", "inventory", "invoice_scanning"});
  books.item("TAKEN", "On file");
  // Taken after the TAKEN item is saved, since that row belongs to the state each refusal has to
  // return to.
  auto before = testing_support::all_rows(books.conn);
  auto purchases = books.account("5000");
  // A scan that would be accepted, with a new vendor and a new item. Each case spoils one part, so
  // a refusal found late has to undo a vendor and an item that were already written.
  auto base = [&] {
    review::ScanAccept scan;
    scan.new_vendor = payables::vendors::Vendor{};
    scan.new_vendor->name = "Fresh Vendor";
    scan.bill_date = "2025-03-01";
    scan.due_date = "2025-03-31";
    scan.attachment = invoice_file;
    auto first = accept_line(purchases, 100);
    first.new_item = new_item("N-1", "New one");
    scan.lines = {first, accept_line(purchases, 100)};
    return scan;
  };
  struct Case {
    std::function<void(review::ScanAccept&)> change;
    const char* message;
  };
  for (const auto& c : std::vector<Case>{
           {[](auto& s) { s.lines[1].new_item = new_item("taken", "Clash"); },
            "Line 2, new item: Code taken is already used by On file."},
           {[](auto& s) { s.new_vendor->name = " "; }, "New vendor: Enter the vendor's name."},
           {[](auto& s) { s.new_vendor.reset(); }, "Choose the vendor, or add them as a new vendor."},
           {[](auto& s) { s.existing_vendor_id = 999; }, "Vendor not found."},
           {[](auto& s) { s.attachment.data_base64 = "not base64!"; }, "That file couldn't be read."},
           {[](auto& s) { s.due_date = "2025-02-01"; }, "The due date can't be before the bill date."},
           {[](auto& s) { s.lines[1].account_id = 99999; }, "Line 2: Choose an account."},
       }) {
    auto scan = base();
    c.change(scan);
    auto id = review::accept(books.conn, scan);
    ASSERT_FALSE(id) << c.message;
    EXPECT_EQ(id.error().message(), c.message);
    // Comparing all rows also catches leftovers in tables the message doesn't mention. The file is
    // shared by the cases, so a leftover would fail the cases after it too.
    EXPECT_EQ(testing_support::all_rows(books.conn), before) << c.message;
  }
  books.modules({"sales_tax", "purchases", "invoice_scanning"});
  auto scan = base();
  // The line now names an existing item as well as a new one. With inventory off the new one is
  // still refused rather than dropped.
  scan.lines[0].existing_item_id = books.one("SELECT id FROM inventory_items");
  EXPECT_EQ(review::accept(books.conn, scan).error().message(),
            "Inventory is turned off for this company, so new items can't be added.");
}
