#include "quickbooks/amount.hpp"

#include <limits>
#include <string>

namespace quickbooks::sheet {
namespace {

using i128 = __int128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What is left after the marks, as sign, significant digits and a power of ten.
struct Number {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;  // the value is digits × 10^exponent
};

std::optional<Number> parse_number(std::string_view text) {
  Number out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
  bool point = false, any_digit = false;
  std::int64_t after_point = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) {
      any_digit = true;
      // Leading zeros carry no value; dropping them keeps the string short.
      if (!(out.digits.empty() && c == '0')) out.digits.push_back(c);
      if (point) ++after_point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // Any exponent beyond a billion settles the answer (overflow or zero), so it saturates there
    // instead of being built up digit by digit.
    constexpr std::int64_t cap = 1'000'000'000;
    for (; i < text.size(); ++i) {
      if (!is_digit(text[i])) return std::nullopt;
      if (exponent < cap) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > cap) exponent = cap;
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  out.exponent = exponent - after_point;
  return out;
}

// The value × 100 rounded to a whole number, halves to even; none past 20 digits.
std::optional<i128> cents_magnitude(std::string digits, std::int64_t exponent) {
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (digits.empty()) return 0;
  exponent += 2;
  const auto count = static_cast<std::int64_t>(digits.size());
  const std::int64_t whole_digits = count + exponent;  // digits before the point
  if (whole_digits > 20) return std::nullopt;
  i128 whole = 0;
  for (std::int64_t k = 0; k < whole_digits; ++k) whole = whole * 10 + (k < count ? digits[k] - '0' : 0);
  if (exponent >= 0) return whole;
  // Rounding on the dropped digits: the first decides unless it is a 5 with nothing after it.
  std::int64_t first_dropped = whole_digits < 0 ? -1 : whole_digits;
  if (first_dropped < 0) return 0;  // under a tenth of a cent: the dropped digit is a 0
  int first = digits[first_dropped] - '0';
  bool rest = first_dropped + 1 < count;  // trailing zeros were removed, so any rest is non-zero
  if (first > 5 || (first == 5 && rest) || (first == 5 && !rest && whole % 2 == 1)) whole += 1;
  return whole;
}

}  // namespace

std::optional<std::int64_t> amount(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == ' ' || c == '$' || c == ',') continue;
    if (c == '\xC2' && i + 1 < raw.size() && raw[i + 1] == '\xA0') {
      ++i;
      continue;
    }
    text.push_back(c);
  }
  if (text.empty()) return std::nullopt;
  bool marked = false;
  std::string_view rest = text;
  if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
    rest = rest.substr(1, rest.size() - 2);
    marked = true;
  }
  if (!rest.empty() && rest.back() == '-') {
    rest.remove_suffix(1);
    marked = true;
  }
  auto number = parse_number(rest);
  if (!number) return std::nullopt;
  auto magnitude = cents_magnitude(std::move(number->digits), number->exponent);
  if (!magnitude) return std::nullopt;
  i128 value = number->negative ? -*magnitude : *magnitude;
  constexpr i128 lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  if (value < lo || value > hi) return std::nullopt;
  if (marked) value = -value;
  if (value < lo || value > hi) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace quickbooks::sheet
