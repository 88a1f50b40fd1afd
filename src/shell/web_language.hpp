#pragma once
// The web view's language: what its date fields show and take, and the pages' default
// locale for dates and numbers.
#include <string>

namespace shell {

// "en-CA", so date fields read YYYY-MM-DD as every message asks, whatever the desktop's
// locale. ICU 72 (CLDR 42, as on Debian 12) writes en-CA dates month first, as in the
// United States; there it is "en-SE", the one English locale whose short dates are year first.
std::string web_view_language();

// ICU's short date pattern of a locale ("y-MM-dd", "M/d/yy").
std::string short_date_pattern(const std::string& locale);

}  // namespace shell
