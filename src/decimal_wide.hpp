#pragma once
// The unsigned 512-bit integer behind Decimal's exact intermediates: a 127-bit coefficient
// scaled by up to 10^76, a product of two coefficients, or a dividend widened for a quotient
// of 38 digits all fit, so each result is formed exactly and rounded once.
#include <cstdint>

namespace decimal_detail {

using u128 = unsigned __int128;

inline constexpr int wide_limbs = 8;

// 10^n for n from 0 to 38, the powers a 128-bit coefficient can hold.
constexpr u128 pow10(int n) {
  u128 value = 1;
  for (int i = 0; i < n; ++i) value *= 10;
  return value;
}

// Number of decimal digits of value (0 has none).
constexpr int digit_count(u128 value) {
  int digits = 0;
  while (value != 0) {
    value /= 10;
    ++digits;
  }
  return digits;
}

struct Wide {
  std::uint64_t limb[wide_limbs]{};  // little-endian

  static constexpr Wide of(u128 value) {
    Wide w;
    w.limb[0] = static_cast<std::uint64_t>(value);
    w.limb[1] = static_cast<std::uint64_t>(value >> 64);
    return w;
  }

  constexpr bool fits_u128() const {
    for (int i = 2; i < wide_limbs; ++i)
      if (limb[i] != 0) return false;
    return true;
  }
  constexpr u128 low() const { return (static_cast<u128>(limb[1]) << 64) | limb[0]; }

  constexpr Wide& add(const Wide& other) {
    u128 carry = 0;
    for (int i = 0; i < wide_limbs; ++i) {
      u128 sum = static_cast<u128>(limb[i]) + other.limb[i] + carry;
      limb[i] = static_cast<std::uint64_t>(sum);
      carry = sum >> 64;
    }
    return *this;
  }

  // Requires *this >= other.
  constexpr Wide& subtract(const Wide& other) {
    u128 borrow = 0;
    for (int i = 0; i < wide_limbs; ++i) {
      u128 difference = static_cast<u128>(limb[i]) - other.limb[i] - borrow;
      limb[i] = static_cast<std::uint64_t>(difference);
      borrow = (difference >> 64) != 0 ? 1 : 0;  // wrapped below zero
    }
    return *this;
  }

  constexpr Wide& multiply(std::uint64_t factor) {
    u128 carry = 0;
    for (int i = 0; i < wide_limbs; ++i) {
      u128 product = static_cast<u128>(limb[i]) * factor + carry;
      limb[i] = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
    return *this;
  }

  constexpr Wide& multiply(u128 factor) {
    Wide high = *this;
    multiply(static_cast<std::uint64_t>(factor));
    high.multiply(static_cast<std::uint64_t>(factor >> 64));
    for (int i = wide_limbs - 1; i > 0; --i) high.limb[i] = high.limb[i - 1];
    high.limb[0] = 0;
    return add(high);
  }

  constexpr Wide& multiply_pow10(int n) {
    for (; n >= 19; n -= 19) multiply(static_cast<std::uint64_t>(pow10(19)));
    return multiply(static_cast<std::uint64_t>(pow10(n)));
  }

  // Divides in place by divisor (not 0); answers the remainder.
  constexpr std::uint64_t divide(std::uint64_t divisor) {
    u128 rest = 0;
    for (int i = wide_limbs - 1; i >= 0; --i) {
      u128 current = (rest << 64) | limb[i];
      limb[i] = static_cast<std::uint64_t>(current / divisor);
      rest = current % divisor;
    }
    return static_cast<std::uint64_t>(rest);
  }

  constexpr u128 divide(u128 divisor) {
    if ((divisor >> 64) == 0) return divide(static_cast<std::uint64_t>(divisor));
    // Bit by bit; the remainder stays below the divisor, and a bit carried out of the top
    // only means the true value is past the divisor, which the wrapping subtraction settles.
    Wide quotient;
    u128 rest = 0;
    for (int bit = wide_limbs * 64 - 1; bit >= 0; --bit) {
      bool carried = (rest >> 127) != 0;
      rest = (rest << 1) | ((limb[bit / 64] >> (bit % 64)) & 1);
      if (carried || rest >= divisor) {
        rest -= divisor;
        quotient.limb[bit / 64] |= std::uint64_t{1} << (bit % 64);
      }
    }
    *this = quotient;
    return rest;
  }

  // Floor division by 10^n.
  constexpr Wide& divide_pow10(int n) {
    for (; n >= 19; n -= 19) divide(static_cast<std::uint64_t>(pow10(19)));
    if (n > 0) divide(static_cast<std::uint64_t>(pow10(n)));
    return *this;
  }

  // Divided by 10^n (n >= 1), halves rounded up (away from zero for a magnitude).
  constexpr Wide rounded_pow10(int n) const {
    Wide half = Wide::of(5);
    half.multiply_pow10(n - 1);
    Wide out = *this;
    return out.add(half).divide_pow10(n);
  }

  friend constexpr int compare(const Wide& a, const Wide& b) {
    for (int i = wide_limbs - 1; i >= 0; --i)
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
  }
};

}  // namespace decimal_detail
