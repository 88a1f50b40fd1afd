#pragma once
// Text as the imports compare it: header cells, account and vendor names, type texts.
#include <string>
#include <string_view>

namespace quickbooks::sheet {

// The words between runs of Unicode white space joined by one space, then lowercased:
// "  Open   Balance " gives "open balance". Punctuation is kept.
std::string norm(std::string_view text);

}  // namespace quickbooks::sheet
