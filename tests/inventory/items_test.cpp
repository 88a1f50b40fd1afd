// Inventory items: saving with its checks, and the list with each item's last unit cost.
#include <gtest/gtest.h>

#include "stock.hpp"
#include "support/table_rows.hpp"

using namespace inventory_tests;

namespace {

// Returns "saved" or the error text, and on refusal compares every row with a snapshot taken
// before the call.
std::string refusal(db::Connection& conn, const inventory::Item& item) {
  auto before = testing_support::all_rows(conn);
  auto id = inventory::save_item(conn, item);
  if (id) return "saved";
  EXPECT_EQ(testing_support::all_rows(conn), before) << "a refused save wrote something";
  return id.error().message();
}

// Leaves the id at its default, which makes save_item add a new item. Tests set the id themselves
// when they mean to change an existing one.
inventory::Item named(std::string name, std::optional<std::string> sku = {}) {
  inventory::Item i;
  i.name = std::move(name);
  i.sku = std::move(sku);
  return i;
}

}  // namespace

TEST(InventoryItems, SaveTrimsChecksInOrderAndRefusesWithoutWriting) {
  Stock books;
  auto widget = books.item("Widget", "ws-3");
  // The inner call saves the item first and hands its id to the query, which reads back the
  // trimmed name.
  EXPECT_EQ(books.conn.query_optional_text("SELECT name FROM inventory_items WHERE id = ?1", books.item("  Gadget  "))
                .value(),
            "Gadget");
  // The code is taken as well, but the blank name is reported because it is checked first.
  EXPECT_EQ(refusal(books.conn, named("   ", "ws-3")), "Enter the item's name.");
  EXPECT_EQ(refusal(books.conn, named("Other", " WS-3 ")), "Code WS-3 is already used by Widget.");
  auto own = named("Widget", "WS-3");
  // With its own id set, the item doesn't clash with itself, so changing "ws-3" to "WS-3" is
  // allowed.
  own.id = widget;
  EXPECT_EQ(refusal(books.conn, own), "saved");
  auto payable = named("Bolt");
  // Account 2000 is Accounts Payable, which can't be what a purchase is for.
  payable.account_id = books.account("2000");
  EXPECT_EQ(refusal(books.conn, payable),
            "Choose what the bill is for, such as Purchases or Rent, not Accounts Payable.");
  auto missing = named("Bolt");
  missing.id = 999;
  EXPECT_EQ(refusal(books.conn, missing), "Item not found.");

  auto blank_code = named("Nut", "   ");
  blank_code.category = " \t ";
  auto nut = inventory::save_item(books.conn, blank_code);
  ASSERT_TRUE(nut) << failure(nut);
  // The two are Gadget, saved without a code, and Nut, whose blank code and category became NULL
  // instead of empty text.
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM inventory_items WHERE sku IS NULL AND category IS NULL"), 2);
  // Trimming covers Unicode spaces too, here a no-break space and an em space, each several bytes
  // long in UTF-8.
  EXPECT_EQ(inventory::trimmed(std::string("\u00a0 x \u2003")), std::optional<std::string>("x"));
}

TEST(InventoryItems, LastUnitCostFromTheLatestPurchaseLine) {
  Stock books;
  auto acme = books.vendor("Acme");
  // Quantity is in hundredths, so the unit cost is cents × 100 / quantity: 1001 over 200 gives
  // 500.5 and becomes 501, 1000 over 300 gives 333, and -1001 over 200 becomes -501.
  struct Case {
    std::int64_t quantity, cents;
    std::optional<std::int64_t> expected;
  };
  // Halves of a cent round away from zero, on either side.
  for (auto [quantity, cents, expected] : {Case{200, 1001, 501}, Case{300, 1000, 333}, Case{200, -1001, -501}}) {
    auto item = books.item("Item " + std::to_string(cents) + "/" + std::to_string(quantity));
    // The 5000 cents without an item keep the bill's total positive when the item's own line is
    // -1001. They don't enter the item's unit cost.
    auto bill = books.bill(acme, {books.line("5000", 5000)});
    auto l = books.line("5000", cents);
    l.item_id = item;
    l.quantity = quantity;
    bill.lines.push_back(l);
    books.post(bill);
    auto list = inventory::list_items(books.conn);
    ASSERT_TRUE(list) << failure(list);
    // Items from earlier rounds are in the list too, so the one just bought is found by id.
    for (const auto& s : *list)
      if (s.item.id == item) {
        EXPECT_EQ(s.last_unit_cost_cents, expected) << cents << "/" << quantity;
        EXPECT_EQ(s.last_purchased, std::optional<std::string>("2025-03-01"));
      }
  }
}

TEST(InventoryItems, OnlyPostedPurchasesCountAndTheHigherLineWinsOnOneDate) {
  Stock books;
  auto acme = books.vendor("Acme");
  // The lower-case name must still come before "Zed", which plain byte order would not give.
  auto bolt = books.item("bolt");
  auto never = books.item("Anchor");
  auto zed = books.item("Zed");
  // The purchase dated 1 May is entered before the April one, so the date decides, not the order
  // of entry.
  books.buy(acme, bolt, 100, 700, "2025-05-01");
  books.buy(acme, bolt, 100, 500, "2025-04-01");
  books.buy(acme, bolt, 100, 600, "2025-05-01");         // same date, higher line id
  books.buy(acme, bolt, 100, 9900, "2025-06-01", true);  // a credit note
  // A line with no quantity, or with zero as on the next line, yields no unit cost and is passed
  // over although its date is later. The rows that must not count all cost 9900, so a wrong pick
  // would stand out from the expected 600.
  books.buy(acme, bolt, std::nullopt, 9900, "2025-06-01");
  books.buy(acme, bolt, 0, 9900, "2025-06-01");
  auto draft = books.line("5000", 9900);
  draft.item_id = bolt;
  draft.quantity = 100;
  // Saved with posting off, so this bill stays a draft.
  ASSERT_TRUE(payables::bills::save(books.conn, books.bill(acme, {draft}, {}, "2025-07-01", "2025-07-01"), false));
  auto voided = books.buy(acme, bolt, 100, 9900, "2025-07-01");
  ASSERT_TRUE(payables::bills::void_bill(books.conn, voided));
  // Saving with an existing id updates that item. Here the last field turns it inactive.
  inventory::Item inactive = inventory::Item{never, std::nullopt, "Anchor", std::nullopt, std::nullopt, false};
  ASSERT_TRUE(inventory::save_item(books.conn, inactive));

  auto list = inventory::list_items(books.conn);
  ASSERT_TRUE(list) << failure(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].item.id, bolt);
  EXPECT_EQ((*list)[0].last_unit_cost_cents, std::optional<std::int64_t>(600));
  EXPECT_EQ((*list)[0].last_purchased, std::optional<std::string>("2025-05-01"));
  EXPECT_EQ((*list)[1].item.id, zed);
  EXPECT_EQ((*list)[1].last_unit_cost_cents, std::nullopt);
  EXPECT_EQ((*list)[1].last_purchased, std::nullopt);
  EXPECT_EQ((*list)[2].item.id, never);  // inactive last, whatever its name
}
