#pragma once
#include <cstdint>
#include <string>

namespace ledger {

// Money in messages: "-$1234.05", "$0.05" (no thousands separators).
std::string format_cents(std::int64_t cents);

}  // namespace ledger
