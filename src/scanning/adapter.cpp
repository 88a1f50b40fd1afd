/*
 * Holds the helpers for talking to the scanning services: user messages for failed requests,
 * tolerant readers of JSON answers, checked token arithmetic and the writing of request bodies.
 * The readers answer a missing or mistyped member with null, none, 0 or an empty text instead of
 * throwing, so they can be chained over an answer of unknown shape. A body is put in key order by
 * sorted_keys and turned into text by written.
 */
#include "scanning/adapter.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "money.hpp"

namespace scanning {

Json to_json(const Usage& u) {
  return Json{{"provider", u.provider},
              {"model", u.model},
              {"inputTokens", u.input_tokens},
              {"outputTokens", u.output_tokens},
              {"cacheReadTokens", u.cache_read_tokens},
              {"estimatedCostCents", u.estimated_cost_cents ? Json(*u.estimated_cost_cents) : Json(nullptr)}};
}

}  // namespace scanning

namespace scanning::extract {

Error http_error(std::string_view service, std::uint16_t status, std::string_view message) {
  const std::string name(service);
  switch (status) {
    case 401: return Error::invalid(name + " didn't accept the API key. Check it under Settings > Invoice Scanning.");
    case 403: return Error::invalid("The " + name + " API key isn't allowed to do this: " + std::string(message));
    case 404:
      return Error::invalid(name +
                            " doesn't recognize the model. Check the model name under Settings > Invoice Scanning.");
    case 413:
      return Error::invalid("That file is too large to send. Scan it at a lower resolution, or split a long PDF.");
    case 429:
      return Error::invalid(name +
                            "'s rate limit or quota was reached. Wait a minute, or check the account's credit, and "
                            "try again.");
    default: break;
  }
  // Reached only by statuses without a case above: 503 counts as busy, while 400 goes on to the
  // last message, which carries the number and the service's own text.
  if (status >= 500 && status <= 599)
    return Error::invalid(name + "'s service is busy or unavailable. Try again in a few minutes.");
  return Error::invalid(name + " couldn't read the invoice (" + std::to_string(status) + "): " + std::string(message));
}

Error declined(std::string_view service) {
  return Error::invalid(std::string(service) + " declined to read this document.");
}

const Json& member(const Json& value, std::string_view key) {
  // One shared null stands for any missing member, so a call such as member(member(body, "error"),
  // "message") needs no checks between. A found member is a reference into value, which must
  // outlive it.
  static const Json none;
  if (!value.is_object()) return none;
  auto it = value.find(key);
  return it == value.end() ? none : *it;
}

std::optional<std::string> text_member(const Json& value, std::string_view key) {
  const Json& v = member(value, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

std::uint64_t token_count(const Json& value, std::string_view key) {
  const Json& v = member(value, key);
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  // Covers integers held as signed, as those set from signed C++ values are. A negative count, a
  // fraction or a text gives 0.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return 0;
}

std::string error_message(const Json& body) { return text_member(member(body, "error"), "message").value_or(""); }

Result<std::uint64_t> add_tokens(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out;
  // Unsigned arithmetic would wrap silently to a small count; the builtin reports the overflow
  // instead.
  if (__builtin_add_overflow(a, b, &out)) return fail(money::too_large());
  return out;
}

Result<std::uint64_t> multiply_tokens(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out;
  if (__builtin_mul_overflow(a, b, &out)) return fail(money::too_large());
  return out;
}

std::uint64_t minus_or_zero(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::string instructions_with(std::string_view context_text) {
  std::string out;
  out.reserve(INSTRUCTIONS.size() + 2 + context_text.size());
  out.append(INSTRUCTIONS).append("\n\n").append(context_text);
  return out;
}

const Json* nullable_inner(const Json& schema) {
  const Json& any_of = member(schema, "anyOf");
  if (!any_of.is_array() || any_of.size() != 2) return nullptr;
  // The null type has to come second; with the two the other way round the schema isn't taken as
  // nullable. The pointer returned points into schema.
  if (text_member(any_of[1], "type") != "null") return nullptr;
  return &any_of[0];
}

Json sorted_keys(Json value) {
  if (value.is_array()) {
    for (auto& element : value) element = sorted_keys(std::move(element));
    return value;
  }
  if (!value.is_object()) return value;
  // The object's keys are const in place, so the members move into a new object in order.
  auto& fields = value.get_ref<Json::object_t&>();
  using Fields = std::vector<Json::object_t::value_type>;
  // The object is a vector of pairs underneath, and its own operator[] looks up by key; the cast
  // gives access by position.
  auto at = [&](std::size_t i) -> Json::object_t::value_type& { return static_cast<Fields&>(fields)[i]; };
  std::vector<std::size_t> order(fields.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions, not members, since pairs with const keys can't be assigned. For the keys "b",
  // "a" the order goes from 0, 1 to 1, 0. Comparison is by byte, so "Z" comes before "a".
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at(a).first < at(b).first; });
  Json out(Json::value_t::object);
  auto& sorted = out.get_ref<Json::object_t&>();
  sorted.reserve(fields.size());
  for (std::size_t i : order) sorted.emplace_back(at(i).first, sorted_keys(std::move(at(i).second)));
  return out;
}

Result<std::string> written(const Json& body) {
  try {
    // dump throws on text that isn't valid UTF-8; the catch turns that into an ordinary error
    // result.
    return body.dump();
  } catch (const Json::exception& e) {
    return fail(Error::json(e.what()));
  }
}

}  // namespace scanning::extract
