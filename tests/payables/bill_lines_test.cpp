#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "books.hpp"

using namespace payables_tests;
using payables::bills::check_line;

namespace {

struct LineCase {
  const char* what;
  std::int64_t amount;
  std::optional<std::int64_t> quantity, unit_price, tax_typed;
  std::string code;  // "" for none
  std::int64_t want_amount, want_tax;
  std::optional<std::int64_t> want_quantity;
};

}  // namespace

TEST(BillLines, AmountsAndTaxRoundHalvesAwayFromZero) {
  Books books;
  // GST is 5 %; HST-ON 13 %.
  const std::vector<LineCase> cases = {
      {"1.5 at 3.33", 0, 150, 333, {}, "", 500, 0, 150},
      {"1.5 at -3.33", 0, 150, -333, {}, "", -500, 0, 150},
      {"unit price alone is one unit", 999, {}, 1234, {}, "", 1234, 0, {}},
      {"quantity without item or price is dropped", 700, 300, {}, {}, "", 700, 0, {}},
      {"5.5 cents up", 110, {}, {}, {}, "GST", 110, 6, {}},
      {"-5.5 cents down", -110, {}, {}, {}, "GST", -110, -6, {}},
      {"5.25 cents", 105, {}, {}, {}, "GST", 105, 5, {}},
      {"typed tax wins", 10000, {}, {}, 1299, "HST-ON", 10000, 1299, {}},
      {"exempt at zero passes", 10000, {}, {}, {}, "EXEMPT", 10000, 0, {}},
      {"typed zero without a code", 100, {}, {}, 0, "", 100, 0, {}},
      {"amount from quantity then tax", 0, 1000, 8500, {}, "HST-ON", 85000, 11050, 1000},
  };
  for (const auto& c : cases) {
    BillLineInput line;
    line.account_id = books.account("5000");
    line.amount_cents = c.amount;
    line.quantity = c.quantity;
    line.unit_price_cents = c.unit_price;
    line.tax_cents = c.tax_typed;
    if (!c.code.empty()) line.tax_code_id = books.tax_code(c.code);
    line.description = "  Paper \n";
    auto checked = check_line(books.conn, line, 1, "2025-03-01", true, false);
    ASSERT_TRUE(checked) << c.what << ": " << failure(checked);
    EXPECT_EQ(checked->amount_cents, c.want_amount) << c.what;
    EXPECT_EQ(checked->tax_cents, c.want_tax) << c.what;
    EXPECT_EQ(checked->quantity, c.want_quantity) << c.what;
    EXPECT_EQ(checked->description, "Paper") << c.what;
    EXPECT_EQ(checked->tax_account_id.has_value(), !c.code.empty() && c.code != "EXEMPT") << c.what;
  }
}

TEST(BillLines, RefusalsNameTheLine) {
  Books books;
  auto item = [&] {
    EXPECT_TRUE(books.conn.execute("INSERT INTO inventory_items (name) VALUES ('Widget')"));
    return books.conn.last_insert_rowid();
  }();
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '6900'"));
  // No real rate comes near, but the schema sets no bound on one.
  ASSERT_TRUE(books.conn.execute("INSERT INTO tax_codes (code, name, paid_account_id) VALUES ('HUGE', 'Huge', ?1)",
                                 books.account("2110")));
  auto huge = books.conn.last_insert_rowid();
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) "
                         "VALUES (?1, 100000000, '2000-01-01')",
                         huge));
  struct Case {
    const char* what;
    std::function<void(BillLineInput&)> set;
    bool sales_tax = true, inventory = true;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"payable", [&](auto& l) { l.account_id = books.account("2000"); }, true, true,
       "Line 3: Choose what the bill is for, such as Purchases or Rent, not Accounts Payable."},
      {"inactive", [&](auto& l) { l.account_id = books.account("6900"); }, true, true,
       "Line 3: That account is inactive."},
      {"unknown account", [&](auto& l) { l.account_id = 999999; }, true, true, "Line 3: Choose an account."},
      {"negative quantity", [&](auto& l) { l.quantity = -1; }, true, true, "Line 3: the quantity can't be negative."},
      {"amount too large",
       [&](auto& l) {
         l.quantity = 300;
         l.unit_price_cents = INT64_MAX / 2;
       },
       true, true, "Line 3: Amounts are too large."},
      {"tax too large",
       [&](auto& l) {
         l.amount_cents = 1'000'000'000'000'000;
         l.tax_code_id = huge;
       },
       true, true, "Line 3: Amounts are too large."},
      {"sales tax off, tax 0", [&](auto& l) { l.tax_code_id = books.tax_code("EXEMPT"); }, false, true,
       "Line 3: GST/HST is turned off for this company, so bills can't have tax codes. Include the tax in the amount."},
      {"unknown code", [&](auto& l) { l.tax_code_id = 999999; }, true, true, "Line 3: Choose a tax code."},
      {"no rate yet", [&](auto& l) { l.tax_code_id = books.tax_code("HST-ON"); }, true, true,
       "Line 3: HST-ON has no rate in effect on 2001-01-01."},
      {"code without tax account",
       [&](auto& l) {
         l.tax_code_id = books.tax_code("EXEMPT");
         l.tax_cents = 5;
       },
       true, true, "Line 3: that tax code doesn't charge tax."},
      {"tax on zero amount",
       [&](auto& l) {
         l.amount_cents = 0;
         l.tax_code_id = books.tax_code("GST");
         l.tax_cents = 10;
       },
       true, true, "Line 3: the tax and the amount must both be positive or both negative."},
      {"tax against the amount",
       [&](auto& l) {
         l.tax_code_id = books.tax_code("GST");
         l.tax_cents = -5;
       },
       true, true, "Line 3: the tax and the amount must both be positive or both negative."},
      {"tax without code", [&](auto& l) { l.tax_cents = 1; }, true, true, "Line 3: choose a tax code for the tax."},
      {"inventory off", [&](auto& l) { l.item_id = item; }, true, false,
       "Line 3: Inventory is turned off for this company, so lines can't have items."},
      {"unknown item", [&](auto& l) { l.item_id = item + 50; }, true, true, "Line 3: choose an item."},
  };
  for (const auto& c : cases) {
    BillLineInput line;
    line.account_id = books.account("5000");
    line.amount_cents = 1000;
    c.set(line);
    const std::string date = std::string(c.what) == "no rate yet" ? "2001-01-01" : "2025-03-01";
    EXPECT_EQ(failure(check_line(books.conn, line, 3, date, c.sales_tax, c.inventory)), c.message) << c.what;
  }
  // A database failure passes through without the line's number.
  ASSERT_TRUE(books.conn.exec("ALTER TABLE inventory_items RENAME TO items_gone"));
  BillLineInput line;
  line.amount_cents = 1;
  line.item_id = item;
  auto broken = check_line(books.conn, line, 3, "2025-03-01", true, true);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), Error::Kind::Database);
  EXPECT_EQ(broken.error().message().rfind("Line", 0), std::string::npos);
}
