#pragma once
// Payroll helpers shared by the calculator, the rate tables and pay runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace payroll {

// Pay periods in a year for a pay frequency: weekly 52, biweekly 26, semimonthly 24,
// monthly 12; any other word fails with "Choose a pay frequency.".
Result<std::uint32_t> periods_per_year(std::string_view frequency);

// The text as a signed 32-bit integer: an optional "+" or "-", then digits only.
std::optional<std::int32_t> read_int32(std::string_view text);

// A calendar year as stored dates begin with it: four digits, zero-padded (0999).
std::string year_text(std::int32_t year);

}  // namespace payroll
