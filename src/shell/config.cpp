#include "shell/config.hpp"

#include <algorithm>

#include "app_paths.hpp"
#include "shell/version_note.hpp"

namespace shell {
namespace {

constexpr char program_version[] = "0.7.7";
// The same version, stated in the executable itself for the updater of an older build to read.
BEXLOR_VERSION_NOTE(program_version);

constexpr const char* update_endpoint = "https://updates.bexlor.ca/accounting/latest.json";
// Base64 of the release signer's minisign public-key file (key id 4C13EE3874BBE053).
constexpr const char* update_public_key =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNEMxM0VFMzg3NEJCRTA1MwpSV1JUNEx0ME9PNFRUSkRlZ2ovTkhQT3Ay"
    "eG15QXA4aTVabFo0NE5YMzhFbEYrTlI1Zkd0L21vYQo=";

// A rounded green square with a white ledger rule: drawn here so the window has an icon
// without reading a file.
std::vector<std::uint8_t> draw_window_icon() {
  constexpr int n = window_icon_size;
  std::vector<std::uint8_t> pixels(n * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int dx = std::max({0, 4 - x, x - (n - 5)}), dy = std::max({0, 4 - y, y - (n - 5)});
      if (dx * dx + dy * dy > 16) continue;  // outside the rounded corners
      bool rule = (y == 11 || y == 16 || y == 21) && x >= 8 && x < n - 8;
      std::uint8_t* p = &pixels[(y * n + x) * 4];
      p[0] = rule ? 255 : 0x1f;
      p[1] = rule ? 255 : 0x7a;
      p[2] = rule ? 255 : 0x4d;
      p[3] = 255;
    }
  return pixels;
}

}  // namespace

Result<AppConfig> build_config() {
  AppConfig c;
  c.product_name = "Bexlor Accounting";
  c.version_text = program_version;
  BEX_ASSIGN(c.version, parse_version(c.version_text));
  c.identifier = app_identifier;
  c.description = "Bookkeeping and payroll for Canadian small businesses";
  c.package_name = "bexlor-accounting";
  c.author = "Bexlor Software";
  c.window.title = "Bexlor Accounting";
  c.pages_folder = "../build";
  c.dev_url = "http://localhost:5173";
  c.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  c.updater.endpoints = {update_endpoint};
  c.updater.public_key = update_public_key;
  c.window_icon_rgba = draw_window_icon();
  return c;
}

}  // namespace shell
