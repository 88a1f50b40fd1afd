#pragma once
// Money received from customers and paid back to them. Each is posted when recorded, never
// changed, and corrected only by voiding, which reverses its entry and keeps the row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "sales/allocations.hpp"

namespace sales::payments {

// How much of the payment goes to one invoice.
using Allocation = allocations::InvoiceAmount;

struct PaymentInput {
  std::int64_t customer_id = 0;
  std::string date;
  std::int64_t account_id = 0;
  std::optional<std::int64_t> amount_cents;  // none: the sum of the allocations
  std::string reference;
  std::string memo;
  std::vector<Allocation> allocations;
};

// What a payment processor kept, and the expense account it is charged to.
struct Fee {
  std::int64_t cents = 0;
  std::int64_t account_id = 0;
};

struct RefundInput {
  std::string date;
  std::int64_t account_id = 0;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> credit_id;
  std::optional<std::int64_t> payment_id;
  std::string reference;
  std::string memo;
};

struct Payment {
  std::int64_t id = 0;
  std::int64_t customer_id = 0;
  std::string customer_name;
  std::string date;
  std::int64_t account_id = 0;
  std::string account_name;
  std::string reference;
  std::string memo;
  std::int64_t amount_cents = 0;
  std::int64_t fee_cents = 0;
  bool is_refund = false;
  std::int64_t unapplied_cents = 0;
  bool from_stripe = false;
  std::string status;  // "posted" or "voided"
  std::int64_t journal_entry_id = 0;
};

struct PaidInvoice {
  std::int64_t invoice_id = 0;
  std::optional<std::string> invoice_number;
  std::string invoice_date;
  std::int64_t amount_cents = 0;
};

struct PaymentDetail {
  Payment payment;
  std::vector<PaidInvoice> invoices;
  std::vector<allocations::Application> applications;
};

// The one path of a payment, in the caller's transaction: checks everything before writing.
Result<std::int64_t> create_in(db::Connection& conn, const PaymentInput& input, std::optional<Fee> fee,
                               std::optional<std::string> stripe_session_id);
// create_in with no fee and no session, in a transaction of its own.
Result<std::int64_t> create(db::Connection& conn, const PaymentInput& input);
Result<std::int64_t> create_refund(db::Connection& conn, const RefundInput& input);
Status void_payment(db::Connection& conn, std::int64_t id);
Result<PaymentDetail> get(db::Connection& conn, std::int64_t id);
Result<std::vector<Payment>> list(db::Connection& conn, std::optional<std::int64_t> customer_id);

Status check_deposit_account(db::Connection& conn, std::int64_t account_id);

// A posted, not voided invoice (never a credit note) with what is still open on it.
struct OpenInvoice {
  std::int64_t customer_id = 0;
  std::string date;
  std::string number;  // empty when it has none
  std::int64_t open_cents = 0;
};
Result<std::optional<OpenInvoice>> open_invoice(db::Connection& conn, std::int64_t id);
Payment payment_from_row(const db::Statement& row);

// The payment links of the invoices this recorded payment left fully paid. Runs after the
// payment is committed, so a failure reading them gives no links rather than an error.
std::vector<std::string> links_paid_up_by(db::Connection& conn, std::int64_t payment_id);

}  // namespace sales::payments
