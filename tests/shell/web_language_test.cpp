#include <gtest/gtest.h>

#include "shell/web_language.hpp"

// Whatever this system's ICU says of en-CA, the web view's language writes dates year first.
TEST(WebLanguage, TheWebViewsLanguageWritesShortDatesYearMonthDay) {
  std::string language = shell::web_view_language();
  EXPECT_TRUE(language == "en-CA" || language == "en-SE") << language;
  EXPECT_EQ(shell::short_date_pattern(language), "y-MM-dd");
  if (shell::short_date_pattern("en_CA").starts_with('y')) EXPECT_EQ(language, "en-CA");
  EXPECT_EQ(shell::short_date_pattern("sv_SE"), "y-MM-dd");
  EXPECT_NE(shell::short_date_pattern("en_US"), "y-MM-dd");
}
