#include "shell/page_print.hpp"

#include <gtest/gtest.h>

#include <optional>

TEST(PagePrint, ReadsTheLetterSizeAndOneMarginFromThePagesRule) {
  struct Case {
    const char* answer;
    bool letter;
    std::optional<double> margin_mm;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"size":"letter","margin":"0px"})", true, 0},
           {R"({"size":"Letter portrait","margin":"0"})", true, 0},
           {R"({"size":"a4","margin":"0.5in"})", false, 12.7},
           {R"({"size":"letter","margin":"6mm"})", true, 6},
           {R"({"size":"letter","margin":"1in 2in"})", true, std::nullopt},
           {R"({"size":"letter landscape","margin":"-1mm"})", false, std::nullopt},
           {R"({"size":"","margin":"3"})", false, std::nullopt},
           {"", false, std::nullopt},
           {"not json", false, std::nullopt},
           {R"({"size":7,"margin":null})", false, std::nullopt},
       }) {
    shell::PagePrint read = shell::read_page_print(c.answer);
    EXPECT_EQ(read.letter, c.letter) << c.answer;
    ASSERT_EQ(read.margin_mm.has_value(), c.margin_mm.has_value()) << c.answer;
    if (c.margin_mm) EXPECT_NEAR(*read.margin_mm, *c.margin_mm, 1e-9) << c.answer;
  }
}
