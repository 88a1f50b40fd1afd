#pragma once
// A company file with purchases and inventory on, for the inventory tests.
#include "inventory/counts.hpp"
#include "inventory/items.hpp"
#include "payables/books.hpp"

namespace inventory_tests {

using inventory::CountInput;
using inventory::CountLineInput;
using payables_tests::failure;

struct Stock : payables_tests::Books {
  Stock() { modules({"purchases", "inventory"}); }

  std::int64_t item(const std::string& name, std::optional<std::string> sku = {}) {
    inventory::Item i;
    i.name = name;
    i.sku = std::move(sku);
    auto id = inventory::save_item(conn, i);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  // A posted bill (or credit note) of one line naming the item.
  std::int64_t buy(std::int64_t vendor_id, std::int64_t item_id, std::optional<std::int64_t> quantity,
                   std::int64_t cents, const std::string& date = "2025-03-01", bool credit = false,
                   const std::string& account_number = "5000") {
    auto l = line(account_number, cents);
    l.item_id = item_id;
    l.quantity = quantity;
    auto b = bill(vendor_id, {l}, {}, date, date);
    b.is_credit = credit;
    return post(b);
  }

  // A posted bill of one line without an item.
  std::int64_t spend(std::int64_t vendor_id, const std::string& account_number, std::int64_t cents,
                     const std::string& date = "2025-03-01") {
    return post(bill(vendor_id, {line(account_number, cents)}, {}, date, date));
  }

  // Inventory's balance, set by an opening entry against equity.
  void opening_inventory(const std::string& date, std::int64_t cents) {
    auto id = ledger_tests::Books::post(
        {date, "Opening", {ledger_tests::debit(account("1200"), cents), ledger_tests::credit(account("3000"), cents)}});
    EXPECT_TRUE(id) << failure(id);
  }

  static CountLineInput valued(std::string description, std::int64_t cents) {
    CountLineInput l;
    l.description = std::move(description);
    l.value_cents = cents;
    return l;
  }
  static CountInput count(const std::string& date, std::vector<CountLineInput> lines) {
    CountInput c;
    c.date = date;
    c.lines = std::move(lines);
    return c;
  }
};

}  // namespace inventory_tests
