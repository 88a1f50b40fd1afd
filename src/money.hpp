#pragma once
// Checked arithmetic on money (signed 64-bit cents) and on the other 64-bit counts that
// are multiplied with it. Overflow is refused with "Amounts are too large.", never wrapped.
#include <cstdint>
#include <string_view>

#include "error.hpp"

namespace money {

inline constexpr std::string_view too_large_message = "Amounts are too large.";

inline Error too_large() { return Error::invalid(too_large_message); }

inline Result<std::int64_t> add(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_add_overflow(a, b, &out)) return fail(too_large());
  return out;
}

inline Result<std::int64_t> sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_sub_overflow(a, b, &out)) return fail(too_large());
  return out;
}

inline Result<std::int64_t> mul(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_mul_overflow(a, b, &out)) return fail(too_large());
  return out;
}

inline Result<std::int64_t> neg(std::int64_t a) { return sub(0, a); }

// a × b / divisor rounded to the nearest whole number, halves away from zero; the product
// is formed in 128 bits, so only a result outside 64 bits is refused. divisor must be > 0.
// Line amount: mul_div_round(quantity_hundredths, unit_price_cents, 100);
// tax: mul_div_round(amount_cents, rate_basis_points, 10000).
inline Result<std::int64_t> mul_div_round(std::int64_t a, std::int64_t b, std::int64_t divisor) {
  __int128 product = static_cast<__int128>(a) * b;
  bool negative = product < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(product) : product;
  unsigned __int128 d = static_cast<unsigned __int128>(divisor);
  unsigned __int128 quotient = magnitude / d;
  if ((magnitude % d) * 2 >= d) ++quotient;
  constexpr unsigned __int128 max_positive = INT64_MAX;
  if (quotient > max_positive + (negative ? 1 : 0)) return fail(too_large());
  if (negative) return static_cast<std::int64_t>(-static_cast<__int128>(quotient));
  return static_cast<std::int64_t>(quotient);
}

// A running total that refuses to overflow. add() refuses at once and leaves the total as it
// was; += and -= let a block be summed without a check after every line: the first overflow
// sticks and is reported when value() reads the total.
class Sum {
public:
  Status add(std::int64_t amount) {
    if (!ok_) return fail(too_large());
    std::int64_t next;
    if (__builtin_add_overflow(total_, amount, &next)) return fail(too_large());
    total_ = next;
    return {};
  }
  Sum& operator+=(std::int64_t amount) {
    if (ok_ && __builtin_add_overflow(total_, amount, &total_)) ok_ = false;
    return *this;
  }
  Sum& operator-=(std::int64_t amount) {
    if (ok_ && __builtin_sub_overflow(total_, amount, &total_)) ok_ = false;
    return *this;
  }
  Result<std::int64_t> value() const {
    if (!ok_) return fail(too_large());
    return total_;
  }
  std::int64_t total() const { return total_; }

private:
  std::int64_t total_ = 0;
  bool ok_ = true;
};

}  // namespace money
