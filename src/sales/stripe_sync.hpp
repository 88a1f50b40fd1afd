#pragma once
// Bringing in what customers paid through payment links: the open invoices with a link, the
// paid checkout sessions of each link with Stripe's fee, and recording each session once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "json.hpp"
#include "sales/stripe_settings.hpp"

namespace sales::stripe {

struct LinkToCheck {
  std::int64_t invoice_id = 0;
  std::string link_id;
};

// One paid checkout session as Stripe sent it.
struct StripePayment {
  std::string id;
  std::int64_t created = 0;  // Unix seconds
  std::int64_t amount_total = 0;
  std::string currency;             // as Stripe sends it; "cad" when it sends none
  std::optional<std::int64_t> fee;  // none until known, or when not in Canadian dollars
};

struct SyncResult {
  std::int64_t recorded = 0;
  std::int64_t total_cents = 0;
  std::vector<std::string> skipped;
};
Json to_json(const SyncResult& result);

// Posted, not voided invoices (never credit notes) with a link and something left to pay.
Result<std::vector<LinkToCheck>> links_to_check(db::Connection& conn);
// The first page of the link's complete sessions, those paid, each with its fee. Blocks on the
// network: call it with no lock held.
Result<std::vector<StripePayment>> completed_payments(std::string_view key, std::string_view link_id);
Result<StripePayment> parse_session(const Json& session, std::optional<std::int64_t> fee);
// The fee of the payment intent's latest charge, when its balance transaction is in "cad".
std::optional<std::int64_t> parse_fee(const Json& intent);
// Records the sessions not recorded yet, in one transaction; adds them to result only when it
// commits.
Status record(db::Connection& conn, const settings::StripeSetup& setup, std::int64_t invoice_id,
              const std::vector<StripePayment>& payments, SyncResult& result);

}  // namespace sales::stripe
