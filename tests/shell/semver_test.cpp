#include <gtest/gtest.h>

#include "shell/semver.hpp"

using shell::parse_version;

TEST(Version, OrdersBySemanticPrecedence) {
  // Each row: a is older than b.
  const std::pair<const char*, const char*> older[] = {
      {"0.7.7", "0.8.0"},
      {"0.7.7", "0.7.10"},
      {"0.9.9", "1.0.0"},
      {"1.0.0-alpha", "1.0.0"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-rc.1", "1.0.0"},
      {"0.7.7", "v0.7.8"},
  };
  for (auto [a, b] : older) {
    auto x = parse_version(a), y = parse_version(b);
    ASSERT_TRUE(x && y) << a << " " << b;
    EXPECT_TRUE(shell::newer_than(*y, *x)) << b << " > " << a;
    EXPECT_FALSE(shell::newer_than(*x, *y)) << a << " !> " << b;
  }
  // Build metadata never counts, so the same version with another build is not newer.
  EXPECT_FALSE(shell::newer_than(*parse_version("0.7.7+linux.2"), *parse_version("0.7.7")));
  EXPECT_EQ(parse_version("1.2.3-rc.1+b5")->text(), "1.2.3-rc.1+b5");
}

TEST(Version, RefusesWhatIsNotAVersion) {
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", " 1.2.3", "1..3"})
    EXPECT_FALSE(parse_version(text)) << text;
}
