#include "inventory/inventory_json.hpp"
#include "json/write.hpp"

namespace inventory {
namespace {

// The records' writers are private to this file, out of reach of json_write::list.
template <class T, class F>
Json json_list(const std::vector<T>& values, F&& write) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(write(value));
  return out;
}

Json to_json(const VendorPurchases& v) {
  return {
      {"vendorId", v.vendor_id}, {"vendorName", v.vendor_name}, {"quantity", v.quantity}, {"costCents", v.cost_cents}};
}

Json to_json(const ItemPurchases& i) {
  return {{"itemId", i.item_id},
          {"sku", json_write::optional(i.sku)},
          {"name", i.name},
          {"category", json_write::optional(i.category)},
          {"quantity", i.quantity},
          {"costCents", i.cost_cents},
          {"averageUnitCostCents", json_write::optional(i.average_unit_cost_cents)},
          {"vendors", json_list(i.vendors, [](const VendorPurchases& v) { return to_json(v); })}};
}

}  // namespace

json_read::Read<void> read_record(const Json& value, Item& out) {
  return json_read::Fields(value, "struct Item")
      .get("id", out.id)
      .get("sku", out.sku)
      .get("name", out.name)
      .get("category", out.category)
      .get("accountId", out.account_id)
      .get("isActive", out.is_active)
      .done();
}

json_read::Read<void> read_record(const Json& value, CountLineInput& out) {
  return json_read::Fields(value, "struct CountLineInput")
      .get("itemId", out.item_id)
      .get_or_default("description", out.description)
      .get("quantity", out.quantity)
      .get("unitCostCents", out.unit_cost_cents)
      .get("valueCents", out.value_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, CountInput& out) {
  return json_read::Fields(value, "struct CountInput")
      .get("id", out.id)
      .get("date", out.date)
      .get_or_default("memo", out.memo)
      .get("lines", out.lines)
      .done();
}

Json to_json(const ItemSummary& s) {
  return {{"id", json_write::optional(s.item.id)},
          {"sku", json_write::optional(s.item.sku)},
          {"name", s.item.name},
          {"category", json_write::optional(s.item.category)},
          {"accountId", json_write::optional(s.item.account_id)},
          {"isActive", s.item.is_active},
          {"lastUnitCostCents", json_write::optional(s.last_unit_cost_cents)},
          {"lastPurchased", json_write::optional(s.last_purchased)}};
}

Json to_json(const Count& c) {
  return {{"id", c.id},
          {"date", c.date},
          {"memo", c.memo},
          {"status", c.status},
          {"valueCents", c.value_cents},
          {"ledgerBeforeCents", c.ledger_before_cents},
          {"adjustmentCents", c.adjustment_cents},
          {"journalEntryId", json_write::optional(c.journal_entry_id)}};
}

Json to_json(const CountLine& l) {
  return {{"itemId", json_write::optional(l.item_id)},
          {"sku", json_write::optional(l.sku)},
          {"itemName", json_write::optional(l.item_name)},
          {"description", l.description},
          {"quantity", json_write::optional(l.quantity)},
          {"unitCostCents", json_write::optional(l.unit_cost_cents)},
          {"valueCents", l.value_cents}};
}

Json to_json(const CountDetail& d) {
  return {{"count", to_json(d.count)}, {"lines", json_list(d.lines, [](const CountLine& l) { return to_json(l); })}};
}

Json to_json(const PurchasesReport& r) {
  return {{"from", r.from},
          {"to", r.to},
          {"items", json_list(r.items, [](const ItemPurchases& i) { return to_json(i); })},
          {"itemTotalCents", r.item_total_cents},
          {"notItemizedCents", r.not_itemized_cents}};
}

}  // namespace inventory
