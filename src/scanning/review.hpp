#pragma once
// From a service's reading to a bill: the proposal matched against the books, and the
// confirmed proposal saved as a draft bill with its vendor, new items and the invoice file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "inventory/items.hpp"
#include "payables/attachments.hpp"
#include "payables/vendors.hpp"
#include "scanning/adapter.hpp"
#include "scanning/extraction.hpp"

namespace scanning::review {

struct ProposedVendor {
  std::optional<std::int64_t> existing_id;
  std::optional<std::string> existing_name;
  std::optional<std::string> matched_by;  // "GST/HST number" or "name"
  payables::vendors::Vendor new_vendor;   // filled in from the invoice, also when one matched
};

struct ProposedLine {
  std::string description;
  std::optional<std::int64_t> account_id;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::int64_t> tax_cents;  // set only where the invoice's GST/HST was put on the line
  std::optional<std::int64_t> quantity;   // hundredths
  bool is_inventory = false;
  std::optional<std::int64_t> existing_item_id;
  std::optional<std::string> existing_item_name;
  std::optional<std::string> item_matched_by;  // "product code" or "name"
  std::optional<inventory::Item> new_item;
};

struct ScanProposal {
  ProposedVendor vendor;
  bool is_credit = false;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::vector<ProposedLine> lines;
  std::optional<std::int64_t> invoice_subtotal_cents;
  std::optional<std::int64_t> invoice_tax_cents;
  std::optional<std::int64_t> invoice_total_cents;
  std::vector<std::string> warnings;
  std::string notes;
  Usage usage;
};

struct AcceptLine {
  std::optional<std::int64_t> account_id;
  std::string description;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::int64_t> tax_cents;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> existing_item_id;
  std::optional<inventory::Item> new_item;
};

struct ScanAccept {
  std::optional<std::int64_t> existing_vendor_id;
  std::optional<payables::vendors::Vendor> new_vendor;
  bool is_credit = false;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::string memo;
  std::vector<AcceptLine> lines;
  payables::attachments::Attachment attachment;
};

// The reading as a bill the books would hold, with warnings; only reads.
Result<ScanProposal> propose(db::Connection& conn, const extract::Extraction& extraction, Usage usage,
                             std::string_view today);
// Creates the vendor, the new items, the draft bill and its attachment in one transaction;
// the new bill's id.
Result<std::int64_t> accept(db::Connection& conn, const ScanAccept& scan);

// The text without its outer white space; none for none or blank.
std::optional<std::string> trimmed(const std::optional<std::string>& text);
// A decimal amount as hundredths: "$1,234.56" 123456, "(12.50)" -1250, "12.345" 1235.
std::optional<std::int64_t> parse_hundredths(std::string_view text);
// The first nine ASCII digits of a GST/HST registration number.
std::optional<std::string> business_number(std::string_view text);
// A business name's comparison key: letters and digits, lower-cased, one legal ending dropped.
std::string name_key(std::string_view name);
// A line for a tax the books can't claim as a credit.
ProposedLine extra_line(std::string description, std::optional<std::int64_t> account_id, std::int64_t amount_cents);
// "{prefix}: {message}" for a user message; any other error as it is.
Error prefixed(std::string_view prefix, Error error);

}  // namespace scanning::review
