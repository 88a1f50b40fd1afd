#pragma once
// The application's configuration: one constant record compiled into the program, from
// which the shell makes its window, serves the pages and sets up its update checker.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "error.hpp"
#include "shell/semver.hpp"

namespace shell {

struct WindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title;
  double width = 1280, height = 800;          // inner size
  double min_width = 1000, min_height = 640;  // no maximum; the system places the window
  bool shell_file_drop = false;               // dropped files go to the page instead
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;  // Base64 of the minisign public-key file
  std::string windows_install_mode = "passive";
  // Only the window's test build turns this on, for its update server on 127.0.0.1.
  bool allow_plain_http = false;
};

struct AppConfig {
  std::string product_name;
  std::string version_text;
  Version version;
  std::string identifier;
  std::string description;
  std::string package_name;
  std::string author;
  WindowConfig window;
  std::string pages_folder;  // the pages' build output embedded at build time
  std::string dev_url;       // used only by development builds
  std::vector<std::string> icons;
  UpdaterConfig updater;
  // The window's default icon: 32 by 32, RGBA.
  std::vector<std::uint8_t> window_icon_rgba;
};

inline constexpr int window_icon_size = 32;

// Builds the record; fails only when one of its constants doesn't parse.
Result<AppConfig> build_config();

}  // namespace shell
