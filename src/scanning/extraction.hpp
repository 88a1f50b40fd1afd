#pragma once
// What an AI service is asked to read from a supplier invoice: the fixed instructions, the
// answer's JSON schema, and the strict reading of its answer into an Extraction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json.hpp"

namespace scanning::extract {

// Sent unchanged ahead of the business context with every scan.
extern const std::string_view INSTRUCTIONS;

struct ExtractedVendor {
  std::optional<std::int64_t> matched_vendor_id;
  std::string name;
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::optional<std::string> postal_code;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> tax_number;
  std::optional<std::int64_t> terms_days;
};

struct ExtractedLine {
  std::string description;
  std::optional<std::string> product_code;
  std::optional<std::string> quantity;
  std::string amount;
  bool gst_hst_applies = false;
  bool is_inventory = false;
  std::optional<std::int64_t> matched_item_id;
  std::optional<std::int64_t> account_id;
};

struct Extraction {
  ExtractedVendor vendor;
  bool is_credit_note = false;
  std::optional<std::string> invoice_number;
  std::optional<std::string> invoice_date;
  std::optional<std::string> due_date;
  std::optional<std::string> currency;
  std::vector<ExtractedLine> lines;
  std::optional<std::string> subtotal;
  std::optional<std::string> gst_hst_total;
  std::optional<std::string> other_tax_total;
  std::optional<std::string> total;
  std::string notes;
};

// The schema of the answer, every object's keys in ascending order so that it is written
// byte for byte the same each time.
Json schema();
// {"anyOf": [schema, {"type": "null"}]}
Json nullable(Json schema);

// The answer text as one Extraction, or "{service}'s answer couldn't be understood. Try
// scanning the invoice again." for anything that isn't exactly one such record.
Result<Extraction> parse_extraction(std::string_view text, std::string_view service);

}  // namespace scanning::extract
