#include "scanning/scanning_json.hpp"

#include "inventory/inventory_json.hpp"
#include "json/write.hpp"
#include "payables/payables_json.hpp"

namespace scanning {

Json to_json(Provider provider) { return Json(std::string(id(provider))); }

Json to_json(const ProviderStatus& s) {
  return json_write::Record(6)
      .add("id", std::string(id(s.id)))
      .add("name", std::string(display_name(s.id)))
      .add("configured", s.configured)
      .add("hint", s.hint)
      .add("model", s.model)
      .add("defaultModel", std::string(default_model(s.id)));
}

Json to_json(const ScanSettings& s) {
  Json providers = Json::array();
  for (const auto& status : s.providers) providers.push_back(to_json(status));
  return Json{{"provider", s.provider ? to_json(*s.provider) : Json(nullptr)}, {"providers", std::move(providers)}};
}

}  // namespace scanning

namespace scanning::review {
namespace {

Json to_json(const ProposedVendor& v) {
  return json_write::Record(4)
      .add("existingId", v.existing_id)
      .add("existingName", v.existing_name)
      .add("matchedBy", v.matched_by)
      .add("newVendor", payables::vendors::to_json(v.new_vendor));
}

Json item_json(const inventory::Item& item) {
  return json_write::Record(6)
      .add("id", item.id)
      .add("sku", item.sku)
      .add("name", item.name)
      .add("category", item.category)
      .add("accountId", item.account_id)
      .add("isActive", item.is_active);
}

}  // namespace

Json to_json(const ProposedLine& l) {
  return json_write::Record(11)
      .add("description", l.description)
      .add("accountId", l.account_id)
      .add("amountCents", l.amount_cents)
      .add("taxCodeId", l.tax_code_id)
      .add("taxCents", l.tax_cents)
      .add("quantity", l.quantity)
      .add("isInventory", l.is_inventory)
      .add("existingItemId", l.existing_item_id)
      .add("existingItemName", l.existing_item_name)
      .add("itemMatchedBy", l.item_matched_by)
      .add("newItem", l.new_item ? item_json(*l.new_item) : Json(nullptr));
}

Json to_json(const ScanProposal& p) {
  return json_write::Record(12)
      .add("vendor", to_json(p.vendor))
      .add("isCredit", p.is_credit)
      .add("billNumber", p.bill_number)
      .add("billDate", p.bill_date)
      .add("dueDate", p.due_date)
      .add("lines", json_write::list(p.lines))
      .add("invoiceSubtotalCents", p.invoice_subtotal_cents)
      .add("invoiceTaxCents", p.invoice_tax_cents)
      .add("invoiceTotalCents", p.invoice_total_cents)
      .add("warnings", p.warnings)
      .add("notes", p.notes)
      .add("usage", scanning::to_json(p.usage));
}

json_read::Read<void> read_record(const Json& value, AcceptLine& out) {
  return json_read::Fields(value, "struct AcceptLine")
      .get("accountId", out.account_id)
      .get_or_default("description", out.description)
      .get("amountCents", out.amount_cents)
      .get("taxCodeId", out.tax_code_id)
      .get("taxCents", out.tax_cents)
      .get("quantity", out.quantity)
      .get("existingItemId", out.existing_item_id)
      .get("newItem", out.new_item)
      .done();
}

json_read::Read<void> read_record(const Json& value, ScanAccept& out) {
  return json_read::Fields(value, "struct ScanAccept")
      .get("existingVendorId", out.existing_vendor_id)
      .get("newVendor", out.new_vendor)
      .get("isCredit", out.is_credit)
      .get("billNumber", out.bill_number)
      .get("billDate", out.bill_date)
      .get("dueDate", out.due_date)
      .get_or_default("memo", out.memo)
      .get("lines", out.lines)
      .get("attachment", out.attachment)
      .done();
}

}  // namespace scanning::review

json_read::Read<scanning::Provider> json_read::Reader<scanning::Provider>::read(const Json& value) {
  const Json* id = &value;
  // The object form names the service as its one key, with null as its value.
  std::string key;
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    key = value.begin().key();
  } else if (value.is_string()) {
    key = value.get<std::string>();
  } else {
    return invalid_type(*id, "enum Provider");
  }
  if (auto provider = scanning::provider_from_id(key)) return *provider;
  return std::unexpected("unknown variant `" + key + "`, expected one of `anthropic`, `openai`, `gemini`");
}
