/*
 * Pins down the digits that Decimal gives when it parses, rounds, calculates, compares and
 * converts to cents. Most checks build values with d and compare them as text through digits,
 * because equality ignores the scale and would hide a lost or added trailing zero. A result with
 * too many digits is rounded to what the coefficient holds, and one too large even for that is
 * marked out of range and stays so.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "decimal.hpp"

using namespace decimal_literals;

namespace {

// Text that does not parse fails the test but still gives a default Decimal, so the remaining
// checks run.
Decimal d(std::string_view text) {
  auto parsed = Decimal::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(Decimal());
}

// The value written as text, for comparing digits exactly.
std::string digits(const Decimal& value) { return value.to_string(); }

}  // namespace

// Written constants and cents are compile-time values.
static_assert("4230.45"_dec == Decimal::from_cents(423045));
// The scale is the number of digits after the point: 0.0595 is 595 with scale 4.
static_assert("0.0595"_dec.scale() == 4);
static_assert("2.50"_dec == "2.5"_dec);
static_assert("0.0100"_dec / "0.0595"_dec > "0.168"_dec);
// Fails in binary floating point, where 0.1 + 0.2 is not exactly 0.3.
static_assert(("0.1"_dec + "0.2"_dec) == "0.3"_dec);

TEST(Decimal, RoundsToCentsWithHalvesAwayFromZeroAndTruncatesTowardZero) {
  struct Case {
    const char* value;
    const char* rounded;
    const char* truncated;
  };
  // Values with no more than two decimals keep the scale they were written with, so "7" does not
  // become "7.00". A negative value that ends at zero loses its sign: -0.0049 gives "0.00".
  const Case cases[] = {
      {"2.345", "2.35", "2.34"},
      {"-2.345", "-2.35", "-2.34"},
      {"2.3449999", "2.34", "2.34"},
      {"-2.3449999", "-2.34", "-2.34"},
      {"0.005", "0.01", "0.00"},
      {"-0.005", "-0.01", "0.00"},
      {"134.615384", "134.62", "134.61"},
      {"7", "7", "7"},
      {"0.1", "0.1", "0.1"},
      {"99.995", "100.00", "99.99"},
      {"-0.0049", "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digits(d(c.value).round_cents()), c.rounded) << c.value;
    EXPECT_EQ(digits(d(c.value).truncate_cents()), c.truncated) << c.value;
  }
  // The exemption per pay: 3500 ÷ 26 = 134.6153…, truncated.
  EXPECT_EQ(digits((Decimal::from_int(3500) / Decimal::from_int(26)).truncate_cents()), "134.61");
  // With no decimals kept the half still goes away from zero, so 12.5 gives 13 where rounding to
  // even would give 12.
  EXPECT_EQ(digits(d("12.5").round_to(0)), "13");
  EXPECT_EQ(digits(d("-12.5").round_to(0)), "-13");
}

TEST(Decimal, QuotientsKeepAsManyDigitsAsTheCoefficientHolds) {
  // 0.0100 ÷ 0.0595 = 0.168067226890756302521008403361344537815126…: 39 digits fit.
  auto ratio = "0.0100"_dec / "0.0595"_dec;
  // Without the point these digits are about 1.68 × 10^38, just below 2^127 at about 1.70 × 10^38,
  // so the 39th digit can stay.
  EXPECT_EQ(digits(ratio), "0.168067226890756302521008403361344537815");
  EXPECT_EQ(digits(Decimal::from_int(3500) / Decimal::from_int(26)), "134.615384615384615384615384615384615385");
  // 0.333… with 39 digits would pass the coefficient's limit, so it keeps 38; 2/3 rounds up.
  EXPECT_EQ(digits(Decimal::from_int(1) / Decimal::from_int(3)), "0.33333333333333333333333333333333333333");
  EXPECT_EQ(digits(Decimal::from_int(2) / Decimal::from_int(3)), "0.66666666666666666666666666666666666667");
  // Small quotients keep their significant digits too.
  EXPECT_EQ(digits(d("0.00000000000000000001") / Decimal::from_int(7)),
            "0.00000000000000000000142857142857142857142857142857142857143");
  // A divisor wider than 64 bits.
  EXPECT_EQ(digits(Decimal::from_int(1) / d("12345678901234567890123")),
            "0.0000000000000000000000"
            "81000000729000006633903057361254495222");
  EXPECT_EQ(digits(d("-987654321098765432109876.5") / d("12345678901234567890123")),
            "-80.000000729000006633903016861254130722");
  // Exact quotients lose their trailing zeros; their value is what counts.
  EXPECT_EQ(digits(Decimal::from_int(7) / Decimal::from_int(4)), "1.75");
  EXPECT_EQ(digits(Decimal::from_int(12) / Decimal::from_int(12)), "1");
  EXPECT_EQ(digits(d("-1") / Decimal::from_int(8)), "-0.125");
  // Two negative operands give a positive quotient, and dividing by a fraction gives a result
  // larger than the dividend.
  EXPECT_EQ(digits(Decimal::from_int(-7) / d("-0.5")), "14");
  // The quotient times the divisor comes back within the last kept digit.
  auto back = ratio * "0.0595"_dec - "0.0100"_dec;
  // The kept quotient may lie on either side of the true one, so the difference is bounded from
  // above and from below.
  EXPECT_LT(back, d("0.000000000000000000000000000000000000001"));
  EXPECT_GT(back, d("-0.000000000000000000000000000000000000001"));
}

TEST(Decimal, SumsDifferencesAndProductsAreExactWhileTheyFit) {
  EXPECT_EQ(digits(d("0.1") + d("0.2")), "0.3");
  EXPECT_EQ(digits(d("4230.45") - d("4230.46")), "-0.01");
  EXPECT_EQ(digits(d("0.0595") * d("71100")), "4230.4500");
  EXPECT_EQ(digits(d("-0.0163") * d("2000.00")), "-32.600000");
  EXPECT_EQ(digits(d("1.5") * d("-1.5")), "-2.25");
  // Far-apart scales still add exactly: 38 digits in all.
  EXPECT_EQ(digits(d("1000000000000000000") + d("0.0000000000000000001")), "1000000000000000000.0000000000000000001");
  // Past the coefficient, the result is rounded once, halves away from zero.
  EXPECT_EQ(digits(d("100000000000000000000000000000000000000") + d("0.5")), "100000000000000000000000000000000000001");
  EXPECT_EQ(digits(d("-100000000000000000000000000000000000000") - d("0.5")),
            "-100000000000000000000000000000000000001");
  // The exact result is 38 nines and a half. One more digit does not fit, so the half rounds up,
  // back to 10^38.
  EXPECT_EQ(digits(d("100000000000000000000000000000000000000") - d("0.5")), "100000000000000000000000000000000000000");
  auto third = Decimal::from_int(1) / Decimal::from_int(3);
  // The last digits are 09 and not 11 because third is itself cut to 38 digits, and its small
  // shortfall carries into the product.
  EXPECT_EQ(digits(third * third), "0.111111111111111111111111111111111111109");
}

TEST(Decimal, ComparesValuesWhateverTheirScale) {
  EXPECT_EQ(d("2.50"), d("2.5"));
  EXPECT_LT(d("-1"), d("0.001"));
  EXPECT_GT(d("74600.00"), d("74599.999999"));
  EXPECT_EQ(max(d("1.0"), d("0.99")), d("1"));
  EXPECT_EQ(min(d("-3"), d("2")), d("-3"));
  // A comparison whose scales don't align in 128 bits.
  EXPECT_GT(d("10000000000000000000000000000000000000"), d("0.000000000000000000000000000001"));
  // Of two negative values the one nearer zero is the greater. Here too the scales are too far
  // apart to align, so the answer has to come without it.
  EXPECT_GT(d("-0.00000000000000000000000000000000000000000000001"), d("-100000000000000000000000000000000000"));
}

TEST(Decimal, ParsesWrittenNumbersOnly) {
  // Digits may be missing on one side of the point, but not on both: "." is among the refused
  // texts below.
  EXPECT_EQ(digits(d(".5")), "0.5");
  EXPECT_EQ(digits(d("-0.0595")), "-0.0595");
  EXPECT_EQ(digits(d("5.")), "5");
  // A minus sign is taken but a plus sign is not, blanks are not trimmed, and exponents are
  // refused. The last text has more digits than the coefficient holds and is refused instead of
  // rounded.
  for (const char* bad :
       {"", "-", ".", "1.2.3", "1e5", "12a", "+1", " 1", "--1", "999999999999999999999999999999999999999999"})
    EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(Decimal, ConvertsToCentsOrRefusesAmountsTooLarge) {
  // Rounds as round_cents does: 2.345 becomes 235 cents, and -2.345 becomes -235.
  EXPECT_EQ(d("2.345").to_cents().value(), 235);
  EXPECT_EQ(d("-2.345").to_cents().value(), -235);
  EXPECT_EQ(Decimal::from_int(12).to_cents().value(), 1200);
  constexpr auto max_cents = std::numeric_limits<std::int64_t>::max();
  constexpr auto min_cents = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(Decimal::from_cents(max_cents).to_cents().value(), max_cents);
  EXPECT_EQ(Decimal::from_cents(min_cents).to_cents().value(), min_cents);
  // One cent past the 64-bit maximum still fits a Decimal, so the sum is good and only the
  // conversion to cents refuses it.
  auto beyond_64_bits = Decimal::from_cents(max_cents) + Decimal::from_cents(1);
  ASSERT_FALSE(beyond_64_bits.to_cents());
  EXPECT_EQ(beyond_64_bits.to_cents().error().message(), "Amounts are too large.");
  // The number itself fits 64 bits, but as cents it is a hundred times larger.
  EXPECT_FALSE(Decimal::from_int(max_cents).to_cents());
  EXPECT_FALSE((Decimal::from_cents(min_cents) - d("0.01")).to_cents());
}

TEST(Decimal, ResultsTooLargeForTheCoefficientStayOutOfRange) {
  auto big = Decimal::from_int(std::numeric_limits<std::int64_t>::max());
  auto huge = big * big * big;  // about 7.8 × 10^56
  EXPECT_TRUE(huge.out_of_range());
  // Being out of range carries through later arithmetic, so even a value minus itself does not
  // come back as zero.
  EXPECT_TRUE((huge - huge).out_of_range());
  EXPECT_TRUE((huge / Decimal::from_int(1000000)).out_of_range());
  // An out-of-range value is not equal even to itself, nor less or greater than another, much like
  // a floating-point NaN. Code that only compares would miss it and has to ask out_of_range.
  EXPECT_FALSE(huge == huge);
  EXPECT_FALSE(huge < Decimal() || huge > Decimal());
  EXPECT_EQ(huge.to_cents().error().message(), "Amounts are too large.");
  // Dividing by zero gives an out-of-range value; it does not trap or throw.
  EXPECT_TRUE((Decimal::from_int(1) / Decimal()).out_of_range());
  // Each operand fits, but their sum of 2 × 10^38 does not.
  EXPECT_TRUE(
      (d("100000000000000000000000000000000000000") + d("100000000000000000000000000000000000000")).out_of_range());
  EXPECT_TRUE((Decimal::from_int(1) / d("0.000000000000000000000000000000000000001")).out_of_range());
  // Large but in range: kept, with its fraction rounded away.
  auto square = big * big;
  // The square is about 8.5 × 10^37, so all its 38 digits are kept exactly.
  EXPECT_FALSE(square.out_of_range());
  EXPECT_EQ(digits(square), "85070591730234615847396907784232501249");
}
