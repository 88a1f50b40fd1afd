#include "recurring/schedule.hpp"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

namespace recurring {
namespace {

constexpr std::string_view bad_frequency = "Choose how often it repeats.";
constexpr std::string_view bad_date = "Enter a valid date (YYYY-MM-DD).";

std::optional<std::int64_t> number_at(std::string_view text, std::size_t from, std::size_t length) {
  if (text.size() < from + length) return std::nullopt;
  std::int64_t value = 0;
  auto piece = text.substr(from, length);
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// Months per step of the month-based frequencies; 0 for the day-based ones.
int months_per_step(std::string_view frequency) {
  if (frequency == "monthly") return 1;
  if (frequency == "quarterly") return 3;
  if (frequency == "yearly") return 12;
  return 0;
}

}  // namespace

bool is_frequency(std::string_view word) {
  return word == "weekly" || word == "biweekly" || word == "monthly" || word == "quarterly" || word == "yearly";
}

bool is_leap_year(std::int64_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int month_length(std::int64_t year, int month) {
  switch (month) {
    case 2: return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

Result<std::string> add_days(db::Connection& conn, std::string_view date, std::int64_t days) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT date(?1, ?2)", date, "+" + std::to_string(days) + " days"));
  BEX_ASSIGN(bool row, stmt.step());
  // SQLite answers NULL for a date it can't read or one past its calendar's end.
  if (!row || stmt.is_null(0)) return invalid(bad_date);
  return stmt.text(0);
}

Result<std::string> occurrence(db::Connection& conn, std::string_view start, std::string_view frequency,
                               std::int64_t n) {
  if (!is_frequency(frequency)) return invalid(bad_frequency);
  if (n < 0) return invalid(bad_date);
  if (frequency == "weekly" || frequency == "biweekly") {
    std::int64_t step = frequency == "weekly" ? 7 : 14;
    if (n > std::numeric_limits<std::int64_t>::max() / step) return invalid(bad_date);
    return add_days(conn, start, step * n);
  }
  auto year = number_at(start, 0, 4);
  auto month = number_at(start, 5, 2);
  auto day = number_at(start, 8, 2);
  if (!year || !month || !day || *month < 1 || *month > 12) return invalid(bad_date);
  std::int64_t step = months_per_step(frequency);
  // Dates past year 9999 are not dates the company file can hold.
  if (n > (12 * 10000) / step) return invalid(bad_date);
  std::int64_t t = *year * 12 + (*month - 1) + n * step;
  std::int64_t new_year = t / 12;
  int new_month = static_cast<int>(t % 12) + 1;
  if (new_year > 9999) return invalid(bad_date);
  std::int64_t new_day = std::min<std::int64_t>(*day, month_length(new_year, new_month));
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02lld", static_cast<long long>(new_year), new_month,
                static_cast<long long>(new_day));
  return std::string(text);
}

}  // namespace recurring
