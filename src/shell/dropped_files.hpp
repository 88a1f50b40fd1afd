#pragma once
// Files dropped on the window, handed to the page through the bridge: the web view's own
// drop event carries no files, so the shell reads them and calls
//   window.__bexlorDrop({"x": X, "y": Y, "files": [{"name", "type", "size", "base64"} | {"name", "error"}]})
// which the receiver script (put into every page) turns into an ordinary "drop" event at
// that point, its dataTransfer holding the files. Files that couldn't be read are left out
// and named in a "bexlor-drop-problem" event on window (detail: the texts).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"

namespace shell {

inline constexpr std::uintmax_t max_dropped_file_bytes = 64ull << 20;

// The local paths of a text/uri-list (file: addresses only; comments and others skipped).
std::vector<std::filesystem::path> paths_from_uri_list(std::string_view uri_list);

// The content type the page gives the rebuilt file, from its extension.
std::string_view dropped_file_type(const std::filesystem::path& path);

// Reads each file; one that can't be handed over carries an "error" text instead.
Json dropped_files_payload(const std::vector<std::filesystem::path>& paths, double x, double y,
                           std::uintmax_t max_bytes = max_dropped_file_bytes);

std::string drop_script(const Json& payload);

// The page-side receiver of drop_script, run before the page's own scripts.
std::string_view drop_receiver_script();

}  // namespace shell
