#include "shell/navigation.hpp"

#include <string>

namespace shell {
namespace {

std::string lower_scheme(std::string_view uri) {
  std::string scheme;
  for (char c : uri) {
    if (c == ':') return scheme;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
          c == '.'))
      return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return {};
}

}  // namespace

bool is_app_uri(std::string_view uri) {
  if (lower_scheme(uri) != app_scheme) return false;
  std::string_view rest = uri.substr(app_scheme.size() + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  auto end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, end);
  return host == app_host;
}

Navigation decide_navigation(std::string_view uri) {
  std::string scheme = lower_scheme(uri);
  if (scheme == app_scheme) return is_app_uri(uri) ? Navigation::Load : Navigation::Refuse;
  if (scheme == "blob") return is_app_uri(uri.substr(5)) ? Navigation::Load : Navigation::Refuse;
  if (scheme == "about") return Navigation::Load;
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return Navigation::OpenOutside;
  return Navigation::Refuse;
}

}  // namespace shell
