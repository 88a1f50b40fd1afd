#include "shell/update_manifest.hpp"

#include <cctype>
#include <string>

#include "shell/http_get.hpp"

namespace shell {
namespace {

std::unexpected<Error> bad(const std::string& why) {
  return fail(Error::shell("The update information from the update server is not valid: " + why));
}

std::optional<std::string> text_field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string_view update_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::string url_file_name(std::string_view url) {
  auto scheme_end = url.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.find('/') == std::string_view::npos) return "";
  rest = rest.substr(rest.rfind('/') + 1);
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string name;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) && hex(rest[i + 2])) {
      name += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      name += rest[i];
    }
  }
  return name;
}

Result<UpdateManifest> parse_manifest(std::string_view body, std::string_view target, bool allow_plain_http) {
  Json raw = Json::parse(body, nullptr, false);
  if (raw.is_discarded() || !raw.is_object()) return bad("it is not a JSON object.");
  UpdateManifest m;
  auto version = text_field(raw, "version");
  if (!version) return bad("it has no \"version\".");
  auto parsed = parse_version(*version);
  if (!parsed) return bad("\"version\" is " + parsed.error().message());
  m.version = *parsed;
  m.version_text = *version;
  if (raw.contains("notes") && !raw["notes"].is_null()) {
    auto notes = text_field(raw, "notes");
    if (!notes) return bad("\"notes\" is not text.");
    m.notes = *notes;
  }
  m.pub_date = text_field(raw, "pub_date");
  const Json* entry = &raw;
  if (auto platforms = raw.find("platforms"); platforms != raw.end()) {
    if (!platforms->is_object()) return bad("\"platforms\" is not an object.");
    auto it = platforms->find(std::string(target));
    if (it == platforms->end() || !it->is_object())
      return fail(Error::shell("The update " + m.version_text + " has no package for this computer (" +
                               std::string(target) + ")."));
    entry = &*it;
  }
  auto url = text_field(*entry, "url");
  auto signature = text_field(*entry, "signature");
  if (!url || url->empty()) return bad("it has no package \"url\".");
  if (!signature || signature->empty()) return bad("it has no package \"signature\".");
  if (!allow_plain_http && !is_https(*url)) return bad("the package \"url\" isn't an https address.");
  m.file_name = url_file_name(*url);
  if (m.file_name.empty() || m.file_name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    return bad("the package \"url\" names no file.");
  m.url = *url;
  m.signature = *signature;
  m.raw = std::move(raw);
  return m;
}

}  // namespace shell
