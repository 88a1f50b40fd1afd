#pragma once
// The Stripe key as the company file holds it: sealed, never as clear text.
#include <optional>
#include <string>
#include <string_view>

namespace sales::stripe {

// "v1:" and the Base64 of a random nonce followed by the sealed key.
std::string seal_key(std::string_view key);
// The key again; none when the text isn't a sealed key this program made.
std::optional<std::string> unseal_key(std::string_view stored);

}  // namespace sales::stripe
