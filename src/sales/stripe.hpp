#pragma once
// Every call to Stripe: the request frame with the company's own key, the form encoding, the
// translation of Stripe's refusals, the key's form and its test call, and turning a link off.
// The calls block on the network: make them with no lock held.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "json.hpp"

namespace sales::stripe {

// Stripe's own address; only a test may send the requests elsewhere.
inline constexpr std::string_view real_address = "https://api.stripe.com";
inline constexpr std::string_view api_version = "2024-06-20";

// Request parameters, sent in the order given; a name may carry Stripe's bracketed nesting.
using Params = std::vector<std::pair<std::string, std::string>>;

// One byte at a time: letters, digits, "-", ".", "_" and "~" as they are, a space as "+",
// every other byte as %XX.
std::string form_encode(std::string_view text);
// name=value pairs, each side encoded, joined with "&".
std::string form(const Params& params);
// An id to be put in a path or a query: every byte but letters, digits, "_" and "-" as %XX,
// so no id can reach another path.
std::string id_part(std::string_view id);

// Status 200 gives the answer (null when it was empty or not JSON); any other status fails
// with api_error's message.
Result<Json> get(std::string_view key, std::string_view path);
Result<Json> post(std::string_view key, std::string_view path, const Params& params);
Error api_error(std::uint16_t status, const Json& answer);

Status deactivate_link(std::string_view key, std::string_view link_id);

// The pasted key trimmed, when it has the form of a secret or restricted key.
Result<std::string> clean_key(std::string_view pasted);
// Lists at most one payment link: Stripe accepts the key and it may read links.
Status check_key(std::string_view key);

struct Link {
  std::string id;
  std::string url;
};
// A price for the amount and a payment link that closes after one checkout.
Result<Link> create_link(std::string_view key, std::int64_t invoice_id, const std::string& invoice_number,
                         const std::string& company_name, std::int64_t amount_cents);

}  // namespace sales::stripe
