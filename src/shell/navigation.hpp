#pragma once
// What the window may show: only the embedded pages (their own scheme), blob: addresses
// they make and about: pages. An outside web link opens in the desktop's browser and a
// mail link in its mail program; anything else (file:, data:, other schemes) is refused,
// so a dropped file or a stray link never replaces the program's pages.
#include <string_view>

namespace shell {

inline constexpr std::string_view app_scheme = "bexlor";
inline constexpr std::string_view app_host = "app";
// Where the window starts: the pages' own origin.
inline constexpr std::string_view app_origin = "bexlor://app";

// OpenOutside: handed to the desktop, which opens the program it has for the scheme.
enum class Navigation { Load, OpenOutside, Refuse };

Navigation decide_navigation(std::string_view uri);

// Whether an address belongs to the embedded pages (their scheme and host).
bool is_app_uri(std::string_view uri);

}  // namespace shell
