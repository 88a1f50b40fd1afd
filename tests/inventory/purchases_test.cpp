// The purchases report: items by vendor over a period, returns subtracted, and the cost of
// sales entered without an item.
#include <gtest/gtest.h>

#include "inventory/purchases.hpp"
#include "stock.hpp"

using namespace inventory_tests;

namespace {

// Covers the whole of 2025 unless told otherwise. On failure it records the error and returns an
// empty report, so the caller can carry on.
inventory::PurchasesReport report(Stock& books, const std::string& from = "2025-01-01",
                                  const std::string& to = "2025-12-31") {
  auto r = inventory::purchases(books.conn, from, to);
  EXPECT_TRUE(r) << failure(r);
  return r ? *r : inventory::PurchasesReport{};
}

}  // namespace

TEST(InventoryPurchases, DatesAreCheckedBeforeTheirOrder) {
  Stock books;
  struct Case {
    std::string from, to, message;
  };
  // The first pair is wrong in both ways, with month 13 and a start after the end, and the date
  // message must win. A leading space also makes a date invalid.
  for (const auto& c : {Case{"2025-13-01", "2024-01-01", "Enter valid dates (YYYY-MM-DD)."},
                        Case{"2025-01-01", "2025-02-30", "Enter valid dates (YYYY-MM-DD)."},
                        Case{"2025-01-01", " 2025-02-01", "Enter valid dates (YYYY-MM-DD)."},
                        Case{"2025-02-02", "2025-02-01", "The start date must be on or before the end date."}})
    EXPECT_EQ(inventory::purchases(books.conn, c.from, c.to).error().message(), c.message) << c.from << " " << c.to;
  // A period of a single day is valid.
  EXPECT_TRUE(inventory::purchases(books.conn, "2025-02-01", "2025-02-01"));
}

TEST(InventoryPurchases, AveragesRoundHalvesAwayFromZero) {
  Stock books;
  auto acme = books.vendor("Acme");
  struct Case {
    std::string name;
    std::optional<std::int64_t> quantity;
    std::int64_t cents;
    std::optional<std::int64_t> average;
  };
  // The names are alphabetical because the report sorts by name and the loop below matches rows to
  // cases by position. With quantities in hundredths, 500 over 300 gives 166.67 and becomes 167, 1
  // over 200 gives 0.5 and becomes 1, and -1 over 200 becomes -1.
  std::vector<Case> cases = {{"A", 300, 1000, 333},
                             {"B", 300, 500, 167},
                             {"C", 200, 1, 1},
                             {"D", 200, -1, -1},
                             {"E", std::nullopt, 700, std::nullopt}};
  for (const auto& c : cases) {
    auto item = books.item(c.name);
    // Each bill also gets 100 cents without an item, so the one holding the -1 line still totals
    // 99.
    auto bill = books.bill(acme, {books.line("5000", 100)});
    auto l = books.line("5000", c.cents);
    l.item_id = item;
    l.quantity = c.quantity;
    bill.lines.push_back(l);
    books.post(bill);
  }
  auto r = report(books);
  ASSERT_EQ(r.items.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(r.items[i].name, cases[i].name);
    // A missing quantity is reported as 0 and leaves no average, but its 700 cents still count in
    // the total.
    EXPECT_EQ(r.items[i].quantity, cases[i].quantity.value_or(0));
    EXPECT_EQ(r.items[i].average_unit_cost_cents, cases[i].average) << cases[i].name;
  }
  EXPECT_EQ(r.item_total_cents, 1000 + 500 + 1 - 1 + 700);
  // Five bills with 100 cents each.
  EXPECT_EQ(r.not_itemized_cents, 500);  // the untagged 5000 lines are cost of sales too
}

TEST(InventoryPurchases, VendorsReturnsAndWhatCountsInThePeriod) {
  Stock books;
  // Created before Acme but expected after it, so vendors are listed by name and not by id.
  auto zeta = books.vendor("zeta Supply");
  auto acme = books.vendor("Acme");
  auto bolt = books.item("Bolt", "B-1");
  // Differs from "Bolt" only in case. The two stay separate rows.
  auto twin = books.item("bolt");
  auto nut = books.item("Nut");
  books.buy(zeta, bolt, 1000, 5000, "2025-01-01");       // on from
  books.buy(acme, bolt, 500, 3000, "2025-12-31");        // on to
  books.buy(acme, bolt, 200, 1200, "2025-12-31", true);  // returned
  books.buy(acme, bolt, 9900, 99000, "2024-12-31");      // the day before
  books.buy(acme, twin, 100, 10, "2025-06-01");
  books.buy(acme, nut, 100, 400, "2025-06-01");
  books.buy(acme, nut, 300, 1500, "2025-06-02", true);  // returns outweigh purchases
  auto voided = books.buy(acme, nut, 100, 99000, "2025-06-01");
  ASSERT_TRUE(payables::bills::void_bill(books.conn, voided));
  // 5010 is a cost of sales account, so this line without an item goes into not_itemized_cents.
  // The rent on 6100 is an expense and appears nowhere in the report.
  books.spend(acme, "5010", 250, "2025-03-01");   // freight
  books.spend(acme, "6100", 9000, "2025-03-01");  // rent

  auto r = report(books);
  EXPECT_EQ(r.from, "2025-01-01");
  ASSERT_EQ(r.items.size(), 3u);
  const auto& b = r.items[0];
  EXPECT_EQ(b.item_id, bolt);
  EXPECT_EQ(b.sku, std::optional<std::string>("B-1"));
  // Quantity is 1000 + 500 - 200 = 1300 and cost is 5000 + 3000 - 1200 = 6800, so the average is
  // 6800 × 100 / 1300 = 523.08, rounded to 523.
  EXPECT_EQ(b.quantity, 1300);
  EXPECT_EQ(b.cost_cents, 6800);
  EXPECT_EQ(b.average_unit_cost_cents, std::optional<std::int64_t>(523));
  ASSERT_EQ(b.vendors.size(), 2u);
  EXPECT_EQ(b.vendors[0].vendor_name, "Acme");
  // The return is taken off the vendor it went back to: 500 - 200 = 300 units in hundredths, and
  // 3000 - 1200 = 1800 cents.
  EXPECT_EQ(b.vendors[0].quantity, 300);
  EXPECT_EQ(b.vendors[0].cost_cents, 1800);
  EXPECT_EQ(b.vendors[1].vendor_id, zeta);
  EXPECT_EQ(r.items[1].item_id, twin);  // the same name, the higher id after
  // 100 - 300 = -200 and 400 - 1500 = -1100. Dividing the two would give a normal-looking 550, so
  // a negative quantity gets no average.
  EXPECT_EQ(r.items[2].quantity, -200);
  EXPECT_EQ(r.items[2].cost_cents, -1100);
  EXPECT_EQ(r.items[2].average_unit_cost_cents, std::nullopt);
  EXPECT_EQ(r.item_total_cents, 6800 + 10 - 1100);
  EXPECT_EQ(r.not_itemized_cents, 250);

  // A period without purchases is a valid report with zero totals, not an error.
  auto empty = report(books, "2023-01-01", "2023-12-31");
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.item_total_cents, 0);
  EXPECT_EQ(empty.not_itemized_cents, 0);
}
