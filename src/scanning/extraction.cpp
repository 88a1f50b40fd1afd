#include "scanning/extraction.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "text/unicode.hpp"

namespace scanning::extract {

const std::string_view INSTRUCTIONS =
    R"TEXT(You read supplier invoices for a Canadian small business's bookkeeping program and return their contents as JSON.

The business that received the invoice is described under <company> below. The vendor is the business that issued the invoice, never the company itself, even when the company's name and address appear on the invoice as the customer or ship-to.

Vendor:
- If the vendor is one of the businesses under <vendors>, set matched_vendor_id to its id. Match on the GST/HST registration number when the invoice shows one, otherwise on the name, allowing for differences such as "Ltd.", "Inc.", punctuation or a trade name. If you are not confident it is the same business, use null.
- Always fill in the vendor's details as printed on the invoice. tax_number is the vendor's GST/HST registration number (for example 123456789RT0001), not the company's. terms_days is the payment terms in days ("Net 30" is 30, "Due on receipt" is 0), or null.

Lines:
- One line per line item, in the invoice's order. amount is the line's total before GST/HST, as a decimal string such as "1234.50". Discounts, rebates and returned goods are lines with negative amounts. Shipping, freight, fuel surcharges, duty and brokerage are their own lines.
- quantity is the number of units, as a decimal string, or null when the line has none.
- product_code is the vendor's item number, SKU or style code for the line, or null.
- gst_hst_applies is true when GST or HST is charged on the line. When the invoice only shows a single GST/HST amount, assume it applies to every line unless a line is marked exempt or zero-rated.
- is_inventory is true for goods the company buys to resell, and false for freight, fees, supplies the company uses itself, services and so on.
- For inventory lines, set matched_item_id when the line is one of the items under <items> (by product code first, then by name); otherwise null.
- account_id is the account under <accounts> that the line should be charged to: usually Purchases for goods for resale, Freight In for shipping on them, and a matching expense account for anything else. Use null if none fits.

Totals:
- subtotal, gst_hst_total and total are as printed on the invoice. other_tax_total is any provincial sales tax charged separately from GST/HST (PST, RST or QST). Use null for any that aren't shown.
- Dates are YYYY-MM-DD. currency is the three-letter code, such as CAD.
- is_credit_note is true when the document is a credit note, credit memo or refund rather than an invoice. Then give the amounts as positive numbers.

Never guess at text you can't read. In notes, briefly tell the bookkeeper anything they should check: parts that were unreadable, a currency other than CAD, amounts that don't add up, or a document that isn't an invoice. Leave notes empty when there's nothing to check.)TEXT";

namespace {

Json typed(const char* type) { return Json{{"type", type}}; }

Json described_text(const char* description) { return Json{{"description", description}, {"type", "string"}}; }

// A closed object: every property required, none other allowed. The properties are written
// sorted by name, the required list in the order given.
Json closed(std::vector<std::pair<const char*, Json>> properties) {
  Json required = Json::array();
  for (const auto& [name, _] : properties) required.push_back(name);
  std::sort(properties.begin(), properties.end(),
            [](const auto& a, const auto& b) { return std::string_view(a.first) < std::string_view(b.first); });
  Json props = Json::object();
  for (auto& [name, schema] : properties) props[name] = std::move(schema);
  return Json{{"additionalProperties", false},
              {"properties", std::move(props)},
              {"required", std::move(required)},
              {"type", "object"}};
}

Json line_schema() {
  return closed({{"description", typed("string")},
                 {"product_code", nullable(typed("string"))},
                 {"quantity", nullable(typed("string"))},
                 {"amount", typed("string")},
                 {"gst_hst_applies", typed("boolean")},
                 {"is_inventory", typed("boolean")},
                 {"matched_item_id", nullable(typed("integer"))},
                 {"account_id", nullable(typed("integer"))}});
}

Json vendor_schema() {
  return closed({{"matched_vendor_id", nullable(typed("integer"))},
                 {"name", typed("string")},
                 {"address_line1", nullable(typed("string"))},
                 {"address_line2", nullable(typed("string"))},
                 {"city", nullable(typed("string"))},
                 {"province", nullable(described_text("Two-letter province or territory code"))},
                 {"postal_code", nullable(typed("string"))},
                 {"phone", nullable(typed("string"))},
                 {"email", nullable(typed("string"))},
                 {"tax_number", nullable(typed("string"))},
                 {"terms_days", nullable(typed("integer"))}});
}

// The three kinds of record in an answer, and the fields each has. A field named twice in its
// record refuses the answer; any other key may repeat.
enum class Kind { other, root, vendor, lines, line };

bool is_field(Kind kind, std::string_view key) {
  static const std::set<std::string_view> root = {"vendor",        "is_credit_note",  "invoice_number", "invoice_date",
                                                  "due_date",      "currency",        "lines",          "subtotal",
                                                  "gst_hst_total", "other_tax_total", "total",          "notes"};
  static const std::set<std::string_view> vendor = {
      "matched_vendor_id", "name",  "address_line1", "address_line2", "city",      "province",
      "postal_code",       "phone", "email",         "tax_number",    "terms_days"};
  static const std::set<std::string_view> line = {"description",     "product_code", "quantity",        "amount",
                                                  "gst_hst_applies", "is_inventory", "matched_item_id", "account_id"};
  switch (kind) {
    case Kind::root: return root.contains(key);
    case Kind::vendor: return vendor.contains(key);
    case Kind::line: return line.contains(key);
    default: return false;
  }
}

// Answers are never this deep; anything deeper is refused without being built.
constexpr int max_depth = 64;

// Parses one JSON value, noting a known field given twice and nesting past max_depth.
struct StrictParse {
  struct Frame {
    Kind kind;
    std::set<std::string> keys;
    std::string last_key;
  };
  std::vector<Frame> open;
  bool refused = false;

  Kind kind_of_new(bool is_object) const {
    if (open.empty()) return is_object ? Kind::root : Kind::other;
    const Frame& parent = open.back();
    if (is_object && parent.kind == Kind::root && parent.last_key == "vendor") return Kind::vendor;
    if (!is_object && parent.kind == Kind::root && parent.last_key == "lines") return Kind::lines;
    if (is_object && parent.kind == Kind::lines) return Kind::line;
    return Kind::other;
  }

  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        if (depth >= max_depth) {
          refused = true;
          return false;
        }
        open.push_back({kind_of_new(event == E::object_start), {}, {}});
        break;
      case E::object_end:
      case E::array_end:
        if (!open.empty()) open.pop_back();
        break;
      case E::key: {
        if (open.empty()) break;
        Frame& frame = open.back();
        frame.last_key = parsed.get<std::string>();
        if (!frame.keys.insert(frame.last_key).second && is_field(frame.kind, frame.last_key)) refused = true;
        break;
      }
      default: break;
    }
    return true;
  }
};

// Reads the fields of one record strictly; the first mismatch sticks.
class Fields {
public:
  explicit Fields(const Json& object) : object_(object), ok_(object.is_object()) {}

  Fields& text(const char* key, std::string& out) {
    if (const Json* v = required(key)) v->is_string() ? void(out = v->get<std::string>()) : refuse();
    return *this;
  }
  Fields& text(const char* key, std::optional<std::string>& out) {
    if (const Json* v = optional(key)) v->is_string() ? void(out = v->get<std::string>()) : refuse();
    return *this;
  }
  Fields& boolean(const char* key, bool& out) {
    if (const Json* v = required(key)) v->is_boolean() ? void(out = v->get<bool>()) : refuse();
    return *this;
  }
  Fields& integer(const char* key, std::optional<std::int64_t>& out) {
    const Json* v = optional(key);
    if (!v) return *this;
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      out = static_cast<std::int64_t>(v->get<std::uint64_t>());
    else if (v->is_number_integer() && !v->is_number_unsigned())
      out = v->get<std::int64_t>();
    else
      refuse();
    return *this;
  }
  // A required field's value, for the records nested in it.
  const Json* value(const char* key) { return required(key); }
  void refuse() { ok_ = false; }
  bool ok() const { return ok_; }

private:
  const Json* find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
  }
  const Json* required(const char* key) {
    if (!ok_) return nullptr;
    const Json* v = find(key);
    if (!v) refuse();
    return v;
  }
  const Json* optional(const char* key) { return ok_ ? find(key) : nullptr; }

  const Json& object_;
  bool ok_;
};

bool read_vendor(const Json& value, ExtractedVendor& out) {
  Fields f(value);
  f.integer("matched_vendor_id", out.matched_vendor_id)
      .text("name", out.name)
      .text("address_line1", out.address_line1)
      .text("address_line2", out.address_line2)
      .text("city", out.city)
      .text("province", out.province)
      .text("postal_code", out.postal_code)
      .text("phone", out.phone)
      .text("email", out.email)
      .text("tax_number", out.tax_number)
      .integer("terms_days", out.terms_days);
  return f.ok();
}

bool read_line(const Json& value, ExtractedLine& out) {
  Fields f(value);
  f.text("description", out.description)
      .text("product_code", out.product_code)
      .text("quantity", out.quantity)
      .text("amount", out.amount)
      .boolean("gst_hst_applies", out.gst_hst_applies)
      .boolean("is_inventory", out.is_inventory)
      .integer("matched_item_id", out.matched_item_id)
      .integer("account_id", out.account_id);
  return f.ok();
}

bool read_extraction(const Json& value, Extraction& out) {
  Fields f(value);
  const Json* vendor = f.value("vendor");
  if (vendor && !read_vendor(*vendor, out.vendor)) f.refuse();
  f.boolean("is_credit_note", out.is_credit_note)
      .text("invoice_number", out.invoice_number)
      .text("invoice_date", out.invoice_date)
      .text("due_date", out.due_date)
      .text("currency", out.currency);
  const Json* lines = f.value("lines");
  if (lines && !lines->is_array()) f.refuse();
  if (lines && f.ok()) {
    out.lines.reserve(lines->size());
    for (const auto& line : *lines) {
      if (!read_line(line, out.lines.emplace_back())) {
        f.refuse();
        break;
      }
    }
  }
  f.text("subtotal", out.subtotal)
      .text("gst_hst_total", out.gst_hst_total)
      .text("other_tax_total", out.other_tax_total)
      .text("total", out.total)
      .text("notes", out.notes);
  return f.ok();
}

}  // namespace

Json nullable(Json schema) { return Json{{"anyOf", Json::array({std::move(schema), typed("null")})}}; }

Json schema() {
  return closed({{"vendor", vendor_schema()},
                 {"is_credit_note", typed("boolean")},
                 {"invoice_number", nullable(typed("string"))},
                 {"invoice_date", nullable(described_text("YYYY-MM-DD"))},
                 {"due_date", nullable(described_text("YYYY-MM-DD"))},
                 {"currency", nullable(typed("string"))},
                 {"lines", Json{{"items", line_schema()}, {"type", "array"}}},
                 {"subtotal", nullable(typed("string"))},
                 {"gst_hst_total", nullable(typed("string"))},
                 {"other_tax_total", nullable(typed("string"))},
                 {"total", nullable(typed("string"))},
                 {"notes", typed("string")}});
}

Result<Extraction> parse_extraction(std::string_view text, std::string_view service) {
  auto refused = [&] {
    return fail(
        Error::invalid(std::string(service) + "'s answer couldn't be understood. Try scanning the invoice again."));
  };
  std::string trimmed = text::trim_white_space(text);
  // The record must open the text: no fence, no sentence, no byte-order mark before it.
  if (!trimmed.starts_with('{')) return refused();
  StrictParse watch;
  Json parsed = Json::parse(trimmed, std::ref(watch), false);
  if (parsed.is_discarded() || watch.refused) return refused();
  Extraction out;
  if (!read_extraction(parsed, out)) return refused();
  return out;
}

}  // namespace scanning::extract
