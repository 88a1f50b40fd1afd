#include "shell/web_language.hpp"

#include <unicode/udat.h>
#include <unicode/ustring.h>

namespace shell {

std::string short_date_pattern(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(UDAT_NONE, UDAT_SHORT, locale.c_str(), nullptr, 0, nullptr, 0, &status);
  if (U_FAILURE(status)) return "";
  UChar pattern[64];
  int32_t length = udat_toPattern(format, false, pattern, 64, &status);
  udat_close(format);
  if (U_FAILURE(status) || length <= 0 || length >= 64) return "";
  char text[64 * 3];
  u_strToUTF8(text, sizeof text, nullptr, pattern, length, &status);
  return U_SUCCESS(status) ? std::string(text) : "";
}

std::string web_view_language() { return short_date_pattern("en_CA").starts_with('y') ? "en-CA" : "en-SE"; }

}  // namespace shell
