#pragma once
// Applications of payments and credit notes to bills and refunds, and what is still open.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace payables::allocations {

// The as-of date that counts every posted document and every application.
inline constexpr std::string_view no_date_limit = "9999-12-31";

// One document of a vendor with an amount still open on the as-of date.
struct OpenItem {
  std::string kind;  // "bill", "credit", "payment" or "refund"
  std::int64_t id = 0;
  std::int64_t vendor_id = 0;
  std::string vendor_name;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t open_cents = 0;  // bills and refunds positive, credit notes and payments negative
};

// One application as a document shows it: the other side, and whether it still counts.
struct Application {
  std::int64_t id = 0;
  std::string date;
  std::string kind;  // of the other document
  std::int64_t doc_id = 0;
  std::string label;
  std::int64_t amount_cents = 0;
  bool effective = true;
};

// Posted, not voided documents dated on or before the date whose open amount, counting only the
// effective applications dated on or before it, isn't zero; by vendor name ignoring case, vendor
// id, due date, date and id.
Result<std::vector<OpenItem>> open_items(db::Connection& conn, std::string_view as_of,
                                         std::optional<std::int64_t> vendor_id);

// Every application naming the document ("bill", "credit", "payment" or "refund"), those that no
// longer count included, by date and id.
Result<std::vector<Application>> for_document(db::Connection& conn, std::string_view kind, std::int64_t id);

}  // namespace payables::allocations
