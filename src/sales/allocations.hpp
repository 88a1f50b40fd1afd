#pragma once
// What is still open on each customer document, and the applications of payments and credit
// notes to invoices and refunds that decide it. Applications post nothing to the ledger.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace sales::allocations {

// The as-of date under which every posted document and every application counts.
inline constexpr std::string_view no_date_limit = "9999-12-31";

// Document kind words.
inline constexpr std::string_view invoice_kind = "invoice";
inline constexpr std::string_view credit_kind = "credit";
inline constexpr std::string_view payment_kind = "payment";
inline constexpr std::string_view refund_kind = "refund";

struct OpenItem {
  std::string kind;
  std::int64_t id = 0;
  std::int64_t customer_id = 0;
  std::string customer_name;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t open_cents = 0;  // positive: owed by the customer; negative: owed to the customer
};

// One statement; no transaction of its own. With no customer, every customer's items.
Result<std::vector<OpenItem>> open_items(db::Connection& conn, std::string_view as_of,
                                         std::optional<std::int64_t> customer_id);

struct Remaining {
  std::int64_t customer_id = 0;
  std::string date;
  std::int64_t left_cents = 0;
};

// None when there is no posted, not voided document of that kind and id.
Result<std::optional<Remaining>> remaining(db::Connection& conn, std::string_view kind, std::int64_t id);
Result<std::optional<std::int64_t>> unapplied(db::Connection& conn, std::string_view kind, std::int64_t id);

// Checks and inserts one application; runs in the caller's transaction, if any.
Result<std::int64_t> apply(db::Connection& conn, std::string_view date, bool source_is_credit, std::int64_t source_id,
                           bool target_is_refund, std::int64_t target_id, std::int64_t amount_cents);

struct InvoiceAmount {
  std::int64_t invoice_id = 0;
  std::int64_t amount_cents = 0;
};

struct ApplyInput {
  std::string date;
  std::optional<std::int64_t> payment_id;
  std::optional<std::int64_t> credit_id;
  std::vector<InvoiceAmount> invoices;
};

// One payment or credit note to several invoices, all or nothing, in a transaction of its own.
Status apply_to_invoices(db::Connection& conn, const ApplyInput& input);
Status remove(db::Connection& conn, std::int64_t application_id);

struct Application {
  std::int64_t id = 0;
  std::string date;
  std::string kind;  // the document on the other side
  std::int64_t doc_id = 0;
  std::string label;
  std::int64_t amount_cents = 0;
  bool effective = false;  // nothing on either side is voided
};

// Every application naming the document, counted or not, by date and id.
Result<std::vector<Application>> for_document(db::Connection& conn, std::string_view kind, std::int64_t id);
Result<std::string> label(db::Connection& conn, std::string_view kind, std::int64_t id);

}  // namespace sales::allocations
