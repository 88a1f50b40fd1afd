#include <gtest/gtest.h>

#include "money.hpp"

TEST(Money, CheckedArithmeticRefusesOverflow) {
  const std::string too_large = "Amounts are too large.";
  EXPECT_EQ(*money::add(INT64_MAX - 1, 1), INT64_MAX);
  EXPECT_EQ(money::add(INT64_MAX, 1).error().message(), too_large);
  EXPECT_EQ(money::add(INT64_MIN, -1).error().message(), too_large);
  EXPECT_EQ(*money::sub(0, INT64_MAX), -INT64_MAX);
  EXPECT_EQ(money::sub(INT64_MIN, 1).error().message(), too_large);
  EXPECT_EQ(money::neg(INT64_MIN).error().message(), too_large);
  EXPECT_EQ(*money::neg(INT64_MAX), -INT64_MAX);
  EXPECT_EQ(*money::mul(-3037000499, 3037000499), -9223372030926249001);
  EXPECT_EQ(money::mul(3037000500, 3037000500).error().message(), too_large);

  money::Sum sum;
  EXPECT_TRUE(sum.add(INT64_MAX));
  EXPECT_FALSE(sum.add(1));
  EXPECT_EQ(sum.total(), INT64_MAX);  // a refused addition leaves the total as it was
}

TEST(Money, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    std::int64_t a, b, divisor, result;
  };
  for (const auto& c : std::vector<Case>{
           {150, 333, 100, 500},  // 1.5 × $3.33 = $4.995 → $5.00
           {-150, 333, 100, -500},
           {149, 1, 100, 1},  // 1.49 → 1
           {150, 1, 100, 2},  // 1.5 → 2
           {-150, 1, 100, -2},
           {-149, 1, 100, -1},
           {10000, 1400, 10000, 1400},
           {3333, 1500, 10000, 500},          // 499.95 → 500
           {INT64_MAX, 100, 100, INT64_MAX},  // the product passes 64 bits but the result does not
           {INT64_MIN, 100, 100, INT64_MIN},
       })
    EXPECT_EQ(*money::mul_div_round(c.a, c.b, c.divisor), c.result) << c.a << " " << c.b;
  EXPECT_FALSE(money::mul_div_round(INT64_MAX, 101, 100));
  EXPECT_FALSE(money::mul_div_round(INT64_MIN, 101, 100));
}
