#pragma once
// The company's Stripe key as stored (sealed) in the invoice settings, and the accounts that
// Stripe payments and fees post to.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "sales/settings.hpp"

namespace sales::settings {

// What the sync needs: the key and both accounts.
struct StripeSetup {
  std::string key;
  std::int64_t account_id = 0;
  std::int64_t fee_account_id = 0;
};

// The stored key, unsealed; refused when none is stored or it can't be read.
Result<std::string> stripe_key(db::Connection& conn);
Result<StripeSetup> stripe_setup(db::Connection& conn);
// Stores the key (none clears it) in one transaction; with a key, chooses account 1050 (made as
// "Stripe Clearing" when missing) and 6160 where no accounts are chosen yet.
Result<InvoiceSettings> set_stripe_key(db::Connection& conn, const std::optional<std::string>& key);

}  // namespace sales::settings
