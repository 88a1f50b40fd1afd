#pragma once
// Money moved between the business and the CRA for GST/HST: payments of a return's balance,
// refunds for a return, and instalments toward the year. Each posts between 2120 and a bank
// account, and is voided by a reversing entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace gst_hst {

struct PaymentInput {
  std::string date;
  std::int64_t account_id = 0;
  std::int64_t amount_cents = 0;          // positive paid to the CRA, negative received
  std::optional<std::int64_t> return_id;  // none for an instalment
  std::string reference;
};

struct Payment {
  std::int64_t id = 0;
  std::string date;
  std::string account_name;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> return_id;
  std::optional<std::string> period_end;
  std::string reference;
  bool voided = false;
};

// Each opens and commits its own transaction.
Result<std::int64_t> record_payment(db::Connection& conn, const PaymentInput& input);
Status void_payment(db::Connection& conn, std::int64_t payment_id);

// Payments dated from `from` to `to`, voided ones included, newest first.
Result<std::vector<Payment>> payments(db::Connection& conn, std::string_view from, std::string_view to);

}  // namespace gst_hst
