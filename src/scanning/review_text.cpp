// The small readings of the review: amounts, business numbers and name keys.
#include <limits>

#include "scanning/review.hpp"
#include "text/unicode.hpp"

namespace scanning::review {

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string out = text::trim_white_space(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::int64_t> parse_hundredths(std::string_view raw) {
  std::string text = text::trim_white_space(raw);
  bool negative = text.starts_with('-') || (text.starts_with('(') && text.ends_with(')'));
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  if (kept.empty()) return std::nullopt;

  auto point = kept.find('.');
  std::string_view whole = std::string_view(kept).substr(0, point);
  std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(kept).substr(point + 1);
  if (fraction.find('.') != std::string_view::npos || (whole.empty() && fraction.empty())) return std::nullopt;

  // Digit by digit in unsigned 64 bits: whole × 100 + two decimals, the third deciding the half.
  constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
  std::uint64_t value = 0;
  auto push = [&](char digit) {
    std::uint64_t next;
    if (__builtin_mul_overflow(value, std::uint64_t(10), &next)) return false;
    if (__builtin_add_overflow(next, std::uint64_t(digit - '0'), &next)) return false;
    value = next;
    return value <= limit;
  };
  for (char c : whole)
    if (!push(c)) return std::nullopt;
  for (std::size_t i = 0; i < 2; ++i)
    if (!push(i < fraction.size() ? fraction[i] : '0')) return std::nullopt;
  if (fraction.size() > 2 && fraction[2] >= '5') {
    if (value == limit) return std::nullopt;
    ++value;
  }
  auto signed_value = static_cast<std::int64_t>(value);
  return negative ? -signed_value : signed_value;
}

std::optional<std::string> business_number(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9' && digits.size() < 9) digits += c;
  if (digits.size() < 9) return std::nullopt;
  return digits;
}

std::string name_key(std::string_view name) {
  std::string key = text::lower_full(text::letters_and_digits(name));
  for (std::string_view ending :
       {"limited", "ltd", "incorporated", "inc", "corporation", "corp", "co", "llc", "ltee"}) {
    if (!key.ends_with(ending)) continue;
    if (key.size() - ending.size() >= 3) key.resize(key.size() - ending.size());
    break;
  }
  return key;
}

ProposedLine extra_line(std::string description, std::optional<std::int64_t> account_id, std::int64_t amount_cents) {
  ProposedLine line;
  line.description = std::move(description);
  line.account_id = account_id;
  line.amount_cents = amount_cents;
  return line;
}

Error prefixed(std::string_view prefix, Error error) {
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid(std::string(prefix) + ": " + error.message());
}

}  // namespace scanning::review
