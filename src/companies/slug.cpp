#include "companies/slug.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "files/paths.hpp"

namespace companies {
namespace {

bool is_ascii_alnum(UChar32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string slugify(std::string_view name) {
  std::string slug;
  auto take = [&](UChar32 c) {
    if (is_ascii_alnum(c)) {
      slug.push_back(static_cast<char>(c));
    } else if (!slug.empty() && slug.back() != '-') {
      slug.push_back('-');
    }
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  int32_t length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      take(c);
      continue;
    }
    // Each character is lowered on its own; one may lower to several (İ gives i and a combining dot).
    icu::UnicodeString lowered(c);
    lowered.toLower(icu::Locale::getRoot());
    for (int32_t j = 0; j < lowered.length();) {
      UChar32 part = lowered.char32At(j);
      take(part);
      j += U16_LENGTH(part);
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

Result<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view file_name) {
  constexpr std::string_view bad_name = "Invalid company file name.";
  if (file_name.empty()) return invalid(bad_name);
  if (file_name.find_first_of("/:\\") != std::string_view::npos) return invalid(bad_name);
  if (!files::path_from(file_name)) return invalid(bad_name);
  if (file_name.front() == '.') return invalid(bad_name);
  if (!file_name.ends_with(company_extension)) return invalid(bad_name);
  auto path = folder / std::filesystem::path(std::string(file_name));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return invalid("Company file " + std::string(file_name) + " was not found.");
  return path;
}

}  // namespace companies
