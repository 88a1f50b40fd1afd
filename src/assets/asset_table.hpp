#pragma once
// The built web pages, carried inside the executable Brotli-compressed, and what is
// answered for a requested path.
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace assets {

struct Asset {
  std::string_view path;        // "/index.html", "/_app/immutable/..."
  std::string_view compressed;  // Brotli
};

// Exact look-up of one path.
const Asset* find(std::string_view path);
// Every asset, for building the configuration and for tests.
std::span<const Asset> all();
// "'sha256-…'" of every script, sorted.
std::span<const std::string_view> script_hashes();

struct Served {
  std::string path;          // the table path that answered
  std::string content_type;  // suits the file kind
  std::string body;          // uncompressed bytes
};

// The path itself, else path + ".html", else path + "/index.html", else "/index.html".
Result<Served> serve(std::string_view request_path);

}  // namespace assets
