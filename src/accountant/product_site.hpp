#pragma once
// Where the program is downloaded from: named in the package's read-me and in the note the
// accountant screen shows after a package is saved (pages/src/lib/product.js holds the same text).
#include <string_view>

namespace accountant {

inline constexpr std::string_view product_site = "https://bexlor.ca/accounting";

}  // namespace accountant
