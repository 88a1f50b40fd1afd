#pragma once
// One HTTP(S) GET with libcurl, for the update checker: redirects stay on http/https,
// the body is capped, and the caller may watch the download arrive.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "error.hpp"

namespace shell {

struct HttpGet {
  std::string url;
  std::string what;                // named in failures: "the update server"
  long total_timeout_seconds = 0;  // 0: no overall limit (a slow download may take long)
  std::size_t max_bytes = 0;
  // Called once before the first chunk (with the announced length, when there is one),
  // then per chunk received. Only for a successful (2xx) answer.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::size_t)> on_chunk;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Fails only when no answer arrives (or the body is larger than allowed).
Result<HttpAnswer> http_get(const HttpGet& request);

}  // namespace shell
