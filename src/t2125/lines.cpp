#include "t2125/lines.hpp"

#include <algorithm>

namespace t2125 {
namespace {

struct GifiRow {
  int low;
  int high;
  std::string_view line;
};

// Tried from the top; the first row that holds the code wins, so the single codes and
// narrow ranges stand before the wide ones that contain them.
constexpr GifiRow gifi_rows[] = {
    {8000, 8089, "8000"}, {8090, 8299, "8230"}, {8300, 8300, "8500"}, {8500, 8500, "8500"}, {8320, 8339, "8320"},
    {8340, 8359, "8340"}, {8360, 8369, "8360"}, {8301, 8519, "8450"}, {8520, 8522, "8521"}, {8523, 8523, "8523"},
    {8570, 8570, "0000"}, {8650, 8650, "0000"}, {8670, 8670, "0000"}, {8811, 8811, "8811"}, {8590, 8611, "8590"},
    {8620, 8622, "9060"}, {8690, 8691, "8690"}, {8710, 8716, "8710"}, {8760, 8764, "8760"}, {8810, 8813, "8810"},
    {8860, 8869, "8860"}, {8870, 8872, "8871"}, {8910, 8914, "8910"}, {8960, 8964, "8960"}, {9060, 9066, "9060"},
    {9180, 9180, "9180"}, {9224, 9224, "9224"}, {9200, 9201, "9200"}, {9220, 9225, "9220"}, {9275, 9275, "9275"},
    {9281, 9284, "9281"}, {8524, 9369, "9270"}, {9370, 9999, "0000"},
};

}  // namespace

std::optional<std::string> line_for_gifi(std::string_view gifi_code) {
  if (gifi_code.size() != 4 ||
      !std::all_of(gifi_code.begin(), gifi_code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  for (char c : gifi_code) value = value * 10 + (c - '0');
  for (const auto& row : gifi_rows)
    if (value >= row.low && value <= row.high) return std::string(row.line);
  return std::nullopt;
}

std::optional<std::string> effective_line(const std::optional<std::string>& own_line,
                                          const std::optional<std::string>& gifi_code) {
  if (own_line) return own_line;
  if (gifi_code) return line_for_gifi(*gifi_code);
  return std::nullopt;
}

}  // namespace t2125
