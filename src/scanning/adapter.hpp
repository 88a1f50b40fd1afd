#pragma once
// What the three service adapters share: the token usage of a scan, the one table of failed
// HTTP statuses, the fixed messages, and small readers of the services' JSON answers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"
#include "scanning/extraction.hpp"

namespace scanning {

// Tokens and estimated price of one scan.
struct Usage {
  std::string provider;  // display name of the service
  std::string model;
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::uint64_t cache_read_tokens = 0;
  std::optional<std::uint64_t> estimated_cost_cents;
};

Json to_json(const Usage& usage);

// A service's reading of one invoice.
struct Reading {
  extract::Extraction extraction;
  Usage usage;
};

}  // namespace scanning

namespace scanning::extract {

inline constexpr std::string_view too_long_message =
    "The invoice is too long to read in one go. Split it into smaller PDFs and scan each.";
inline constexpr std::string_view user_turn_text = "Read this invoice.";
inline constexpr std::int64_t max_output_tokens = 16000;

// The user's message for an answer whose status isn't 200; message is the service's own text.
Error http_error(std::string_view service, std::uint16_t status, std::string_view message);
// "{service} declined to read this document."
Error declined(std::string_view service);

// value[key] when value is an object that has it, else null.
const Json& member(const Json& value, std::string_view key);
// The member when it is a text.
std::optional<std::string> text_member(const Json& value, std::string_view key);
// A token count: the member when it is a JSON integer from 0 to the unsigned 64-bit limit, else 0.
std::uint64_t token_count(const Json& value, std::string_view key);
// body.error.message when it is a text, else "".
std::string error_message(const Json& body);
// Checked sums and products of token counts ("Amounts are too large." on overflow).
Result<std::uint64_t> add_tokens(std::uint64_t a, std::uint64_t b);
Result<std::uint64_t> multiply_tokens(std::uint64_t a, std::uint64_t b);
// The larger count minus the smaller one's share, never below 0.
std::uint64_t minus_or_zero(std::uint64_t a, std::uint64_t b);
// The instructions and the context block as one text, a blank line between them.
std::string instructions_with(std::string_view context_text);
// The S of the nullable form {"anyOf": [S, {"type": "null"}]}; none for any other object.
const Json* nullable_inner(const Json& schema);
// Every object of the value with its members in ascending byte order of their keys, as the
// services' request bodies are written; arrays keep their order.
Json sorted_keys(Json value);
// The request body written compactly; Json for text that JSON can't hold.
Result<std::string> written(const Json& body);

}  // namespace scanning::extract
