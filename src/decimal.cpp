/*
 * Turns a Decimal into a 64-bit count of cents or into plain text, and streams that same text.
 */
#include "decimal.hpp"

#include <ostream>

#include "money.hpp"

Result<std::int64_t> Decimal::to_cents() const {
  if (out_of_range_) return fail(money::too_large());
  Decimal cents = round_cents();
  i128 count = cents.coefficient_;
  // round_cents leaves a scale below 2 as it is, so 4.5 (45 at scale 1) still needs multiplying by
  // 10 to become 450 cents.
  if (cents.scale_ < 2 &&
      __builtin_mul_overflow(count, static_cast<i128>(decimal_detail::pow10(2 - cents.scale_)), &count))
    return fail(money::too_large());
  if (count < INT64_MIN || count > INT64_MAX) return fail(money::too_large());
  return static_cast<std::int64_t>(count);
}

std::string Decimal::to_string() const {
  if (out_of_range_) return "out of range";
  u128 m = magnitude(coefficient_);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  // Leaves a digit before the point: 595 at scale 4 becomes 00595, then 0.0595.
  if (static_cast<int>(digits.size()) <= scale_)
    digits.insert(0, static_cast<std::size_t>(scale_) + 1 - digits.size(), '0');
  if (scale_ > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale_), ".");
  if (coefficient_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) { return out << value.to_string(); }
