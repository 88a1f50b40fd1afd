#pragma once
// The update manifest served at the update endpoint: the offered version, its notes and
// date, and per target platform (or once for all) the package's address and signature.
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"
#include "shell/semver.hpp"

namespace shell {

// How this build names its platform among the manifest's "platforms".
std::string_view update_target();

struct UpdateManifest {
  Version version;
  std::string version_text;  // as the manifest wrote it
  std::string notes;         // empty when none
  std::optional<std::string> pub_date;
  std::string url;
  std::string file_name;  // the last part of the url's path, which the signature must name
  std::string signature;
  Json raw;
};

// allow_plain_http: tests only; otherwise a package "url" that isn't https is refused.
Result<UpdateManifest> parse_manifest(std::string_view body, std::string_view target, bool allow_plain_http = false);

// The file an address names: the last segment of its path, percent-decoded (empty when none).
std::string url_file_name(std::string_view url);

}  // namespace shell
