#pragma once
// The unsigned 512-bit integer behind Decimal's exact intermediates: a 127-bit coefficient
// scaled by up to 10^76, a product of two coefficients, or a dividend widened for a quotient
// of 38 digits all fit, so each result is formed exactly and rounded once.
#include <cstdint>
#include <type_traits>

namespace decimal_detail {

using u128 = unsigned __int128;

inline constexpr int wide_limbs = 8;

inline constexpr auto powers_of_ten = [] {
  struct Table {
    u128 value[39];
  } table{};
  u128 power = 1;
  for (int n = 0; n < 39; ++n, power *= 10) table.value[n] = power;
  return table;
}();

// 10^n for n from 0 to 38, the powers a 128-bit coefficient can hold.
constexpr u128 pow10(int n) { return powers_of_ten.value[n]; }

// Number of decimal digits of value (0 has none).
constexpr int digit_count(u128 value) {
  int digits = 0;
  while (digits < 39 && value >= powers_of_ten.value[digits]) ++digits;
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
    for (int i = 0, end = top_limb() + 2 < wide_limbs ? top_limb() + 2 : wide_limbs; i < end; ++i) {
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
  // Index of the highest limb that isn't 0, or -1 for 0.
  constexpr int top_limb() const {
    int i = wide_limbs - 1;
    while (i >= 0 && limb[i] == 0) --i;
    return i;
  }

  constexpr std::uint64_t divide(std::uint64_t divisor) {
    std::uint64_t rest = 0;
    for (int i = top_limb(); i >= 0; --i) limb[i] = divide_step(rest, limb[i], divisor, rest);
    return rest;
  }

  // (high:low) / divisor with high < divisor, so the quotient fits 64 bits; the processor's
  // own instruction where there is one, as the library's 128-bit division is much slower.
  static constexpr std::uint64_t divide_step(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                             std::uint64_t& rest) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
      std::uint64_t quotient;
      asm("divq %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(divisor));
      return quotient;
    }
#endif
    u128 current = (static_cast<u128>(high) << 64) | low;
    rest = static_cast<std::uint64_t>(current % divisor);
    return static_cast<std::uint64_t>(current / divisor);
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
