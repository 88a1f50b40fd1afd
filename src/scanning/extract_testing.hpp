#pragma once
// For tests only: a shorter overall limit and fake servers in place of the real services.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace scanning::extract::testing {

// The overall limit of requests from clients built afterwards; none goes back to 300 seconds.
void set_time_limit(std::optional<std::chrono::milliseconds> limit);
// base_address(real) answers replacement from now on; none goes back to real.
void set_base_address(std::string_view real, std::optional<std::string> replacement);

}  // namespace scanning::extract::testing
