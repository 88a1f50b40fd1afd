#include "ledger/format.hpp"

namespace ledger {

std::string format_cents(std::int64_t cents) {
  // The magnitude as unsigned, so the most negative amount formats too.
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string remainder = std::to_string(magnitude % 100);
  if (remainder.size() < 2) remainder.insert(0, "0");
  return std::string(cents < 0 ? "-" : "") + "$" + std::to_string(magnitude / 100) + "." + remainder;
}

}  // namespace ledger
