#include "sales/trimmed.hpp"

#include "companies/text.hpp"

namespace sales {

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto kept = companies::trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace sales
