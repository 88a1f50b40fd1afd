#pragma once
// The T2125 line an income or expense account reports on.
#include <optional>
#include <string>
#include <string_view>

namespace t2125 {

// The line a GIFI code maps to; none for a code outside the income statement's lines.
// "0000" means: leave the account off the statement.
std::optional<std::string> line_for_gifi(std::string_view gifi_code);

// The account's own line when it has one ("0000" included), else its GIFI code's line.
std::optional<std::string> effective_line(const std::optional<std::string>& own_line,
                                          const std::optional<std::string>& gifi_code);

}  // namespace t2125
