#include "t2125/type_lines.hpp"

#include <algorithm>

namespace t2125 {
namespace {

constexpr std::string_view revenue_lines[] = {"8000", "8230"};
constexpr std::string_view cost_lines[] = {"8320", "8340", "8360", "8450", "8500"};
constexpr std::string_view expense_lines[] = {"8521", "8523", "8590", "8690", "8710", "8760", "8810",
                                              "8811", "8860", "8871", "8910", "8960", "9060", "9180",
                                              "9200", "9220", "9224", "9275", "9281", "9936", "9270"};

}  // namespace

std::span<const std::string_view> lines_for_type(std::string_view type) {
  if (type == "revenue") return revenue_lines;
  if (type == "cost_of_sales") return cost_lines;
  if (type == "expense") return expense_lines;
  return {};
}

bool is_expense_line(std::string_view line) {
  return std::find(std::begin(expense_lines), std::end(expense_lines), line) != std::end(expense_lines);
}

}  // namespace t2125
