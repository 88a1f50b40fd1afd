#pragma once
// Inventory items: the products bought for resale that bill lines and stock counts name.
// Inventory is periodic, so an item keeps no quantity on hand.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace inventory {

struct Item {
  std::optional<std::int64_t> id;  // none for a new item
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> category;
  std::optional<std::int64_t> account_id;  // suggested on bill lines
  bool is_active = true;
};

// One row of the item list, with the latest purchase of the item.
struct ItemSummary {
  Item item;  // id always set
  std::optional<std::int64_t> last_unit_cost_cents;
  std::optional<std::string> last_purchased;
};

// None for none or a text that is only white space, else the text without its outer white space.
std::optional<std::string> trimmed(const std::optional<std::string>& text);
// Checks come first and the one INSERT or UPDATE last, so it shares its caller's transaction.
Result<std::int64_t> save_item(db::Connection& conn, const Item& item);
// Every item, active ones first, then by name ignoring ASCII case.
Result<std::vector<ItemSummary>> list_items(db::Connection& conn);

}  // namespace inventory
