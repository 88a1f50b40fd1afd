#pragma once
// Trimming of user text: Unicode white space (the White_Space property), as ICU knows it.
#include <string>
#include <string_view>

namespace text {

// The text without white space at either end. Bytes that are not valid UTF-8 count as text.
std::string trim(std::string_view value);

}  // namespace text
