#pragma once
// Exact decimal numbers for payroll and other figures that are worked out in dollars and
// rates rather than cents: a signed 128-bit coefficient and a power-of-ten scale.
//
// Sums, differences and products are exact while they fit; a result that doesn't (a
// quotient such as 0.0100 / 0.0595) is rounded, halves away from zero, to as many digits as
// the coefficient holds (38, at least 28 even for the smallest values). A value whose
// whole part is too large for the coefficient is out of range; it stays so through every
// further operation and is refused when turned into cents ("Amounts are too large.").
// Construction from cents and from written constants is constexpr, so tables of figures
// are compile-time data. No binary floating point anywhere.
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "decimal_wide.hpp"
#include "error.hpp"

class Decimal {
public:
  using i128 = __int128;
  using u128 = unsigned __int128;

  // Limit on the scale: small values keep their significant digits down to 10^-76.
  static constexpr int max_scale = 76;
  // Largest coefficient magnitude; INT128_MIN is left out so that negation always fits.
  static constexpr u128 max_coefficient = (static_cast<u128>(1) << 127) - 1;

  constexpr Decimal() = default;

  static constexpr Decimal from_cents(std::int64_t cents) { return Decimal(cents, 2); }
  static constexpr Decimal from_int(std::int64_t units) { return Decimal(units, 0); }

  // An optional "-", digits, and optionally "." with more digits, at least one digit in
  // all and no more than the coefficient holds: "4230.45", "-0.0595", ".5". None otherwise.
  static constexpr std::optional<Decimal> parse(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    u128 coefficient = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (char c : text) {
      if (c == '.' && !point) {
        point = true;
        continue;
      }
      if (c < '0' || c > '9') return std::nullopt;
      if (coefficient > (max_coefficient - (c - '0')) / 10) return std::nullopt;
      coefficient = coefficient * 10 + static_cast<unsigned>(c - '0');
      ++digits;
      if (point) ++scale;
    }
    if (digits == 0 || scale > max_scale) return std::nullopt;
    return make(negative, coefficient, scale);
  }

  constexpr bool out_of_range() const { return out_of_range_; }
  constexpr int scale() const { return scale_; }
  constexpr i128 coefficient() const { return coefficient_; }
  constexpr bool is_zero() const { return !out_of_range_ && coefficient_ == 0; }
  constexpr bool is_negative() const { return !out_of_range_ && coefficient_ < 0; }

  constexpr Decimal operator-() const {
    if (out_of_range_) return *this;
    return Decimal(-coefficient_, scale_);
  }

  friend constexpr Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.out_of_range_ || b.out_of_range_) return range_error();
    int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    i128 ca = 0, cb = 0, sum = 0;
    if (rescale(a, scale, ca) && rescale(b, scale, cb) && !__builtin_add_overflow(ca, cb, &sum) &&
        magnitude(sum) <= max_coefficient)
      return Decimal(sum, scale);
    return wide_sum(a, b, scale);
  }

  friend constexpr Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

  friend constexpr Decimal operator*(const Decimal& a, const Decimal& b) {
    if (a.out_of_range_ || b.out_of_range_) return range_error();
    int scale = a.scale_ + b.scale_;
    i128 product = 0;
    if (scale <= max_scale && !__builtin_mul_overflow(a.coefficient_, b.coefficient_, &product) &&
        magnitude(product) <= max_coefficient)
      return Decimal(product, scale);
    auto exact = decimal_detail::Wide::of(magnitude(a.coefficient_));
    exact.multiply(magnitude(b.coefficient_));
    return fit((a.coefficient_ < 0) != (b.coefficient_ < 0), exact, scale);
  }

  // Division by zero is out of range.
  friend constexpr Decimal operator/(const Decimal& a, const Decimal& b) {
    if (a.out_of_range_ || b.out_of_range_ || b.coefficient_ == 0) return range_error();
    if (a.coefficient_ == 0) return Decimal();
    bool negative = (a.coefficient_ < 0) != (b.coefficient_ < 0);
    u128 dividend = magnitude(a.coefficient_), divisor = magnitude(b.coefficient_);
    // a / b = dividend × 10^widen / divisor × 10^-(widen + a.scale − b.scale), with widen
    // giving a quotient of 39 or 40 digits, from which the digits that don't fit are dropped.
    int widen = 39 - decimal_detail::digit_count(dividend) + decimal_detail::digit_count(divisor);
    int scale = widen + a.scale_ - b.scale_;
    if (scale > max_scale) {
      widen -= scale - max_scale;
      scale = max_scale;
    }
    if (scale < 0) {
      widen -= scale;
      scale = 0;
    }
    auto quotient = decimal_detail::Wide::of(dividend);
    quotient.multiply_pow10(widen);
    u128 rest = quotient.divide(divisor);
    for (int drop = 0; drop <= scale; ++drop) {
      // Dropping digits, the remainder (below one unit of the quotient) can't decide a half:
      // the dropped digits alone do.
      auto kept = quotient;
      if (drop > 0)
        kept = quotient.rounded_pow10(drop);
      else if (rest >= divisor - rest)
        kept.add(decimal_detail::Wide::of(1));
      if (kept.fits_u128() && kept.low() <= max_coefficient)
        return without_trailing_zeros(negative, kept.low(), scale - drop);
    }
    return range_error();
  }

  constexpr Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  constexpr Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
  constexpr Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
  constexpr Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

  // Compares values, whatever their scales (2.50 equals 2.5). An out-of-range value is
  // unordered, like a NaN.
  friend constexpr std::partial_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.out_of_range_ || b.out_of_range_) return std::partial_ordering::unordered;
    int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
    i128 ca = 0, cb = 0;
    if (rescale(a, scale, ca) && rescale(b, scale, cb)) return ca <=> cb;
    bool a_negative = a.coefficient_ < 0, b_negative = b.coefficient_ < 0;
    if (a_negative != b_negative) return a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
    int order = compare(widened(a, scale), widened(b, scale));
    if (a_negative) order = -order;
    return order < 0   ? std::partial_ordering::less
           : order > 0 ? std::partial_ordering::greater
                       : std::partial_ordering::equivalent;
  }
  friend constexpr bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

  // To `places` decimal places, halves away from zero: 2.345 gives 2.35, −2.345 gives −2.35.
  constexpr Decimal round_to(int places) const { return shortened(places, true); }
  // To `places` decimal places, the digits beyond dropped: 134.6153… gives 134.61.
  constexpr Decimal truncate_to(int places) const { return shortened(places, false); }
  constexpr Decimal round_cents() const { return round_to(2); }
  constexpr Decimal truncate_cents() const { return truncate_to(2); }

  // Rounded to cents (halves away from zero) as a count of cents; an out-of-range value or
  // one beyond 64 bits of cents fails with "Amounts are too large.".
  Result<std::int64_t> to_cents() const;
  // The exact value in its own scale: "134.61", "-0.0595", "0.16806722689075630252…".
  std::string to_string() const;

private:
  constexpr Decimal(i128 coefficient, int scale)
      : coefficient_(coefficient), scale_(static_cast<std::int16_t>(scale)) {}

  static constexpr Decimal range_error() {
    Decimal d;
    d.out_of_range_ = true;
    return d;
  }
  static constexpr u128 magnitude(i128 value) {
    return value < 0 ? static_cast<u128>(0) - static_cast<u128>(value) : static_cast<u128>(value);
  }
  static constexpr Decimal make(bool negative, u128 magnitude_value, int scale) {
    i128 value = static_cast<i128>(magnitude_value);
    return Decimal(negative ? -value : value, scale);
  }

  // The coefficient of d at a larger scale, when it fits.
  static constexpr bool rescale(const Decimal& d, int scale, i128& out) {
    int up = scale - d.scale_;
    if (up > 38) return d.coefficient_ == 0 ? (out = 0, true) : false;
    i128 factor = static_cast<i128>(decimal_detail::pow10(up));
    return !__builtin_mul_overflow(d.coefficient_, factor, &out) && magnitude(out) <= max_coefficient;
  }
  static constexpr decimal_detail::Wide widened(const Decimal& d, int scale) {
    auto w = decimal_detail::Wide::of(magnitude(d.coefficient_));
    return w.multiply_pow10(scale - d.scale_);
  }

  static constexpr Decimal wide_sum(const Decimal& a, const Decimal& b, int scale) {
    auto wa = widened(a, scale), wb = widened(b, scale);
    bool a_negative = a.coefficient_ < 0, b_negative = b.coefficient_ < 0;
    if (a_negative == b_negative) return fit(a_negative, wa.add(wb), scale);
    if (compare(wa, wb) >= 0) return fit(a_negative, wa.subtract(wb), scale);
    return fit(b_negative, wb.subtract(wa), scale);
  }

  // The exact value exact × 10^-scale, rounded once to what the coefficient holds.
  static constexpr Decimal fit(bool negative, const decimal_detail::Wide& exact, int scale) {
    int drop = scale > max_scale ? scale - max_scale : 0;
    for (;; ++drop) {
      if (drop > scale) return range_error();
      auto kept = drop == 0 ? exact : exact.rounded_pow10(drop);
      if (kept.fits_u128() && kept.low() <= max_coefficient) return make(negative, kept.low(), scale - drop);
    }
  }

  static constexpr Decimal without_trailing_zeros(bool negative, u128 coefficient, int scale) {
    for (int step : {16, 4, 1}) {
      u128 unit = decimal_detail::pow10(step);
      // 10^step divides only what 2^step divides: the cheap test first.
      std::uint64_t low_bits = (std::uint64_t{1} << step) - 1;
      while (scale >= step && (static_cast<std::uint64_t>(coefficient) & low_bits) == 0 && coefficient % unit == 0) {
        coefficient /= unit;
        scale -= step;
      }
    }
    return make(negative, coefficient, scale);
  }

  constexpr Decimal shortened(int places, bool round) const {
    if (out_of_range_ || scale_ <= places) return *this;
    int drop = scale_ - places;
    u128 m = magnitude(coefficient_);
    if (drop > 38) return Decimal(0, places);  // every coefficient is below 10^39 / 2
    u128 unit = decimal_detail::pow10(drop);
    u128 kept = round ? (m + unit / 2) / unit : m / unit;  // m + unit / 2 < 2^128
    return make(coefficient_ < 0, kept, places);
  }

  i128 coefficient_ = 0;
  std::int16_t scale_ = 0;
  bool out_of_range_ = false;
};

constexpr Decimal min(const Decimal& a, const Decimal& b) { return b < a ? b : a; }
constexpr Decimal max(const Decimal& a, const Decimal& b) { return a < b ? b : a; }

std::ostream& operator<<(std::ostream& out, const Decimal& value);

namespace decimal_literals {

// "0.0595"_dec: a written constant, checked when compiled.
consteval Decimal operator""_dec(const char* text, std::size_t length) {
  auto parsed = Decimal::parse(std::string_view(text, length));
  if (!parsed) throw "not a decimal constant";
  return *parsed;
}

}  // namespace decimal_literals
