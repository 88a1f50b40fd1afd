#pragma once
// Money amounts as other programs export them, read to cents exactly: "$1,234.56",
// "(1,234.56)", "1,234.56-", "1.5E3". No binary floating point on the way.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quickbooks::sheet {

// Spaces, "$", "," and no-break spaces are dropped; parentheses around the text or a trailing
// "-" make it negative (once, even with both). Halves go to the even cent. None for anything
// that is no number or gives more cents than 64 bits hold.
std::optional<std::int64_t> amount(std::string_view text);

}  // namespace quickbooks::sheet
