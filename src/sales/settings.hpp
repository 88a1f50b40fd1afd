#pragma once
// The one row of invoice settings: numbering of invoices and credit notes, the footer, and the
// choices for Stripe payment links.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"

namespace sales::settings {

struct InvoiceSettings {
  std::string number_prefix;
  std::int64_t next_number = 0;
  std::string footer;
  std::optional<std::string> stripe_key_hint;  // "…" and the key's last four characters
  bool stripe_test_mode = false;
  bool stripe_auto_link = true;
  std::optional<std::int64_t> stripe_account_id;
  std::optional<std::int64_t> stripe_fee_account_id;
};

struct InvoiceSettingsInput {
  std::string number_prefix;
  std::int64_t next_number = 0;
  std::string footer;
  bool stripe_auto_link = true;
  std::optional<std::int64_t> stripe_account_id;
  std::optional<std::int64_t> stripe_fee_account_id;
};

Result<InvoiceSettings> get(db::Connection& conn);
// Checks and stores in one UPDATE, then reads the row back.
Result<InvoiceSettings> save(db::Connection& conn, const InvoiceSettingsInput& input);

// The next number of the series that no document holds, advancing the counter past it.
// Run inside the posting's transaction.
Result<std::string> take_invoice_number(db::Connection& conn);
Result<std::string> take_credit_number(db::Connection& conn);

}  // namespace sales::settings
