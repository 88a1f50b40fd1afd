// The update server's manifest: whatever it serves, reading it answers a manifest with a
// package address, signature and a version that reads back the same, or a failure text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/update_manifest.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  for (std::string_view target : {shell::update_target(), std::string_view("darwin-x86_64")}) {
    auto manifest = shell::parse_manifest(body, target);
    if (!manifest) {
      require(!manifest.error().message().empty());
      continue;
    }
    require(!manifest->url.empty() && !manifest->signature.empty());
    auto again = shell::parse_version(manifest->version.text());
    require(again && shell::compare(*again, manifest->version) == 0);
    auto as_written = shell::parse_version(manifest->version_text);
    require(as_written && shell::compare(*as_written, manifest->version) == 0);
    (void)shell::newer_than(manifest->version, *shell::parse_version("0.7.7"));
  }
  return 0;
}
