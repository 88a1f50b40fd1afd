// A confirmed scan becomes a draft bill: the vendor when new, each new item once, the bill and
// its invoice file, all in one transaction.
#include <algorithm>
#include <map>

#include "modules/modules.hpp"
#include "payables/bills.hpp"
#include "scanning/review.hpp"
#include "text/unicode.hpp"

namespace scanning::review {
namespace {

// New items of one acceptance share an item when their keys agree: the SKU trimmed and lowered,
// or the name's key when there is no SKU. A SKU of only blanks is no SKU, so two different
// items without codes are never merged under an empty key.
std::string item_key(const inventory::Item& item) {
  if (item.sku) {
    std::string sku = text::trim_white_space(*item.sku);
    if (!sku.empty()) return "sku:" + text::lower_full(sku);
  }
  return "name:" + name_key(item.name);
}

Result<std::int64_t> settle_vendor(db::Connection& conn, const ScanAccept& scan) {
  if (scan.existing_vendor_id) {
    BEX_ASSIGN(auto vendor, payables::vendors::get(conn, *scan.existing_vendor_id));
    return *vendor.id;
  }
  if (!scan.new_vendor) return invalid("Choose the vendor, or add them as a new vendor.");
  payables::vendors::Vendor vendor = *scan.new_vendor;
  vendor.id.reset();
  vendor.is_active = true;
  auto saved = payables::vendors::save(conn, vendor);
  if (!saved) return fail(prefixed("New vendor", std::move(saved.error())));
  return *saved;
}

Result<std::int64_t> accept_in(db::Connection& conn, const ScanAccept& scan) {
  BEX_ASSIGN(auto vendor_id, settle_vendor(conn, scan));

  bool wants_items =
      std::any_of(scan.lines.begin(), scan.lines.end(), [](const AcceptLine& l) { return l.new_item.has_value(); });
  if (wants_items) {
    BEX_ASSIGN(auto enabled, modules::enabled(conn));
    if (std::find(enabled.begin(), enabled.end(), "inventory") == enabled.end())
      return invalid("Inventory is turned off for this company, so new items can't be added.");
  }

  std::map<std::string, std::int64_t> made;
  payables::bills::BillInput bill;
  bill.vendor_id = vendor_id;
  bill.is_credit = scan.is_credit;
  bill.bill_number = scan.bill_number;
  bill.bill_date = scan.bill_date;
  bill.due_date = scan.is_credit ? scan.bill_date : scan.due_date;
  bill.memo = scan.memo;
  bill.lines.reserve(scan.lines.size());
  std::size_t number = 0;
  for (const auto& line : scan.lines) {
    ++number;
    std::optional<std::int64_t> item_id = line.existing_item_id;
    if (!item_id && line.new_item) {
      std::string key = item_key(*line.new_item);
      if (auto found = made.find(key); found != made.end()) {
        item_id = found->second;
      } else {
        inventory::Item item = *line.new_item;
        item.id.reset();
        item.is_active = true;
        auto saved = inventory::save_item(conn, item);
        if (!saved) return fail(prefixed("Line " + std::to_string(number) + ", new item", std::move(saved.error())));
        made.emplace(std::move(key), *saved);
        item_id = *saved;
      }
    }
    payables::bills::BillLineInput input;
    input.account_id = line.account_id;
    input.description = line.description;
    input.amount_cents = line.amount_cents;
    input.tax_code_id = line.tax_code_id;
    input.tax_cents = line.tax_cents;
    input.item_id = item_id;
    if (item_id) input.quantity = line.quantity;
    bill.lines.push_back(std::move(input));
  }

  BEX_ASSIGN(auto bill_id, payables::bills::save_in(conn, bill, false, false));
  BEX_TRY(payables::attachments::save(conn, bill_id, scan.attachment));
  return bill_id;
}

}  // namespace

Result<std::int64_t> accept(db::Connection& conn, const ScanAccept& scan) {
  BEX_TRY(scan.attachment.decode());
  BEX_ASSIGN(auto transaction, db::Transaction::begin(conn));
  BEX_ASSIGN(auto bill_id, accept_in(conn, scan));
  BEX_TRY(transaction.commit());
  return bill_id;
}

}  // namespace scanning::review
