/*
 * Turns pay frequency words, number text and years into the forms payroll calculates with.
 */
#include "payroll/mod.hpp"

#include <cstdio>
#include <limits>

namespace payroll {

Result<std::uint32_t> periods_per_year(std::string_view frequency) {
  if (frequency == "weekly") return 52u;
  if (frequency == "biweekly") return 26u;
  if (frequency == "semimonthly") return 24u;
  if (frequency == "monthly") return 12u;
  return invalid("Choose a pay frequency.");
}

std::optional<std::int32_t> read_int32(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The limit is one past the 32-bit maximum because "-2147483648" is in range; without its
    // minus sign, 2147483648 is refused below once the sign has been applied. Stopping here also
    // keeps a long run of digits from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string year_text(std::int32_t year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", static_cast<int>(year));
  return text;
}

}  // namespace payroll
