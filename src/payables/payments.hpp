#pragma once
// Bill payments and vendor refunds: money paid to a vendor or received back, each posted at once
// between Accounts Payable and the account the money left or entered, never edited, only voided.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "payables/allocations.hpp"

namespace payables::payments {

// What a payment pays (a bill), or what a refund settles (a credit note or an earlier payment).
struct Allocation {
  std::optional<std::int64_t> bill_id;
  std::optional<std::int64_t> payment_id;
  std::int64_t amount_cents = 0;  // 0 drops the element
};

struct PaymentInput {
  std::int64_t vendor_id = 0;
  std::string date;
  std::int64_t account_id = 0;
  std::optional<std::int64_t> amount_cents;   // none: the total applied
  std::optional<std::int64_t> cheque_number;  // ignored on a refund
  std::string reference;
  std::string memo;
  bool is_refund = false;
  std::vector<Allocation> allocations;
};

struct Payment {
  std::int64_t id = 0;
  std::int64_t vendor_id = 0;
  std::string vendor_name;
  bool is_refund = false;
  std::string date;
  std::int64_t account_id = 0;
  std::string account_name;
  std::optional<std::int64_t> cheque_number;
  std::string reference;
  std::string memo;
  std::int64_t amount_cents = 0;
  std::int64_t unapplied_cents = 0;  // 0 once voided
  std::string status;                // "posted" or "voided"
  std::int64_t journal_entry_id = 0;
};

struct PaymentDetail {
  Payment payment;
  std::vector<allocations::Application> applications;
};

// The 14 columns of the payment query by position.
Result<Payment> payment_from_row(const db::Statement& row);
// Posts the entry, stores the row and writes its applications, all or nothing.
Result<std::int64_t> create(db::Connection& conn, const PaymentInput& input);
Result<PaymentDetail> get(db::Connection& conn, std::int64_t id);
// Newest first, voided ones included; every vendor when none is given.
Result<std::vector<Payment>> list(db::Connection& conn, std::optional<std::int64_t> vendor_id);
// Reverses the entry and marks the row voided; its applications stop counting.
Status void_payment(db::Connection& conn, std::int64_t id);
// One more than the highest cheque number ever used on the account; none when there is none, or
// when the highest is already the largest number there is.
Result<std::optional<std::int64_t>> next_cheque_number(db::Connection& conn, std::int64_t account_id);

}  // namespace payables::payments
