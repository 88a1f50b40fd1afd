#pragma once
// The dates of a recurring entry's schedule. Every date is counted from the anchor
// (the start date), never from the date before it, so a day that a short month
// lacks comes back in the months that have it.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace recurring {

// Whether the word is one of weekly, biweekly, monthly, quarterly, yearly (exactly).
bool is_frequency(std::string_view word);

bool is_leap_year(std::int64_t year);
int month_length(std::int64_t year, int month);

// The date plus a number of days, by SQLite's calendar.
Result<std::string> add_days(db::Connection& conn, std::string_view date, std::int64_t days);

// Date number n (0 = the start date itself) of the schedule of start and frequency.
Result<std::string> occurrence(db::Connection& conn, std::string_view start, std::string_view frequency,
                               std::int64_t n);

}  // namespace recurring
