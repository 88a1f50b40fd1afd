#pragma once
// The purchases report: what each item cost over a period, by vendor, from posted bills before
// tax, credit notes subtracting, and the cost of sales entered without an item.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace inventory {

struct VendorPurchases {
  std::int64_t vendor_id = 0;
  std::string vendor_name;
  std::int64_t quantity = 0;  // hundredths, returns subtracted
  std::int64_t cost_cents = 0;
};

struct ItemPurchases {
  std::int64_t item_id = 0;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> category;
  std::int64_t quantity = 0;
  std::int64_t cost_cents = 0;
  std::optional<std::int64_t> average_unit_cost_cents;  // none unless the quantity is above 0
  std::vector<VendorPurchases> vendors;
};

struct PurchasesReport {
  std::string from;
  std::string to;
  std::vector<ItemPurchases> items;
  std::int64_t item_total_cents = 0;
  std::int64_t not_itemized_cents = 0;
};

// Two queries whatever the number of bills; reads only.
Result<PurchasesReport> purchases(db::Connection& conn, const std::string& from, const std::string& to);

}  // namespace inventory
