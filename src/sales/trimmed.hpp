#pragma once
// Free texts typed on sales documents and cards are stored trimmed, and a blank one not at all.
#include <optional>
#include <string>

namespace sales {

// None stays none; otherwise the text without white space at its ends, none when nothing is left.
std::optional<std::string> trimmed(const std::optional<std::string>& typed);

}  // namespace sales
