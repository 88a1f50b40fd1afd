#include "text/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace text {
namespace {

// Calls visit(code_point, begin, end) for each code point; malformed bytes come as a negative value.
template <class F>
void for_each_code_point(std::string_view text, F&& visit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(i));
  }
}

bool is_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

bool is_valid_utf8(std::string_view text) {
  bool valid = true;
  for_each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    if (c < 0) valid = false;
  });
  return valid;
}

std::string trim_white_space(std::string_view text) {
  std::size_t first = text.size(), last = 0;
  for_each_code_point(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
    if (is_space(c)) return;
    if (first == text.size()) first = begin;
    last = end;
  });
  if (first == text.size()) return {};
  return std::string(text.substr(first, last - first));
}

bool contains_white_space(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    if (is_space(c)) found = true;
  });
  return found;
}

std::string compact_upper(std::string_view text) {
  std::string kept;
  for_each_code_point(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
    if (!is_space(c)) kept.append(text.substr(begin, end - begin));
  });
  std::string out;
  icu::UnicodeString::fromUTF8(kept).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

namespace {

icu::UnicodeString to_unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string lower_full(std::string_view text) { return to_utf8(to_unicode(text).toLower(icu::Locale::getRoot())); }

std::string upper_full(std::string_view text) { return to_utf8(to_unicode(text).toUpper(icu::Locale::getRoot())); }

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for_each_code_point(text, [&](UChar32, std::size_t, std::size_t) { ++count; });
  return count;
}

std::string letters_and_digits(std::string_view text) {
  std::string kept;
  for_each_code_point(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
    if (c < 0) return;
    auto type = u_charType(c);
    bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    if (numeric || u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) kept.append(text.substr(begin, end - begin));
  });
  return kept;
}

std::string first_code_points(std::string_view text, std::size_t count) {
  std::size_t cut = text.size(), seen = 0;
  for_each_code_point(text, [&](UChar32, std::size_t begin, std::size_t) {
    if (seen++ == count && cut == text.size()) cut = begin;
  });
  return std::string(text.substr(0, cut));
}

std::string last_code_points(std::string_view text, std::size_t count) {
  std::size_t total = code_point_count(text);
  if (total <= count) return std::string(text);
  std::size_t skip = total - count, seen = 0, from = 0;
  for_each_code_point(text, [&](UChar32, std::size_t begin, std::size_t) {
    if (seen++ == skip) from = begin;
  });
  return std::string(text.substr(from));
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_code_point(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
    if (c < 0)
      out.append("\xEF\xBF\xBD");
    else
      out.append(text.substr(begin, end - begin));
  });
  return out;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool gap = false;
  for_each_code_point(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
    if (is_space(c)) {
      gap = true;
      return;
    }
    if (gap && !out.empty()) out.push_back(' ');
    gap = false;
    out.append(text.substr(begin, end - begin));
  });
  return out;
}

}  // namespace text
