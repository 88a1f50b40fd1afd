#pragma once
// The Stripe payment link kept on an invoice: its id (for the sync) and its address (for the
// customer). Each new link replaces the last.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"

namespace sales::invoices {

Status set_payment_link(db::Connection& conn, std::int64_t id, const std::string& link_id, const std::string& url);

struct StoredLink {
  bool stored = false;               // false: the invoice is no longer posted, or was voided
  std::optional<std::string> older;  // the link it replaced, to turn off
};

// Stores a new link on the invoice when it is still posted and not voided.
Result<StoredLink> store_payment_link(db::Connection& conn, std::int64_t id, const std::string& link_id,
                                      const std::string& url);

}  // namespace sales::invoices
