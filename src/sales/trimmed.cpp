/*
 * Cuts outer white space off an optional text: " A " becomes "A", " " becomes none.
 */
#include "sales/trimmed.hpp"

#include "text/unicode.hpp"

namespace sales {

std::optional<std::string> trimmed(const std::optional<std::string>& typed) {
  if (!typed) return std::nullopt;
  auto kept = text::trim_white_space(*typed);
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace sales
