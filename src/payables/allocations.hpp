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

// What is left of a document counting every effective application, whatever its date.
struct Remaining {
  std::int64_t vendor_id = 0;
  std::string date;
  std::int64_t open_cents = 0;
};

// The settling side of an application: a payment or a credit note.
struct Settling {
  bool is_payment = true;
  std::int64_t id = 0;
};
// The settled side: a bill or a refund.
struct Settled {
  bool is_bill = true;
  std::int64_t id = 0;
};

struct BillAmount {
  std::int64_t bill_id = 0;
  std::int64_t amount_cents = 0;  // 0 skips the bill
};

struct ApplyInput {
  std::string date;
  std::optional<std::int64_t> payment_id;
  std::optional<std::int64_t> credit_id;
  std::vector<BillAmount> bills;
};

// None when the document ("bill", "credit", "payment" or "refund") isn't posted, is voided,
// doesn't exist or is of the other kind.
Result<std::optional<Remaining>> remaining(db::Connection& conn, std::string_view kind, std::int64_t id);
// Writes one application in the caller's transaction after checking both sides; no lock-date
// test, since nothing is posted.
Result<std::int64_t> apply(db::Connection& conn, std::string_view date, Settling from, Settled to,
                           std::int64_t amount_cents);
// One payment or credit note over several bills, all or none, in a transaction of its own.
Status apply_to_bills(db::Connection& conn, const ApplyInput& input);
// Deletes an application; a refund's match stays until the refund is voided.
Status remove(db::Connection& conn, std::int64_t id);

// Every application naming the document ("bill", "credit", "payment" or "refund"), those that no
// longer count included, by date and id.
Result<std::vector<Application>> for_document(db::Connection& conn, std::string_view kind, std::int64_t id);

}  // namespace payables::allocations
