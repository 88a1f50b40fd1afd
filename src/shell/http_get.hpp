#pragma once
// One HTTPS GET with libcurl, for the update checker: redirects stay on https, the body is
// capped, the whole transfer has a time limit, and the caller may watch the download arrive
// or take the body piece by piece instead of in memory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace shell {

struct HttpGet {
  std::string url;
  std::string what;                // named in failures: "the update server"
  long total_timeout_seconds = 0;  // the whole transfer, from connecting to the last byte
  std::size_t max_bytes = 0;
  bool allow_plain_http = false;  // only tests, whose servers on 127.0.0.1 speak plain http
  // Called once before the first chunk (with the announced length, when there is one),
  // then per chunk received. Only for a successful (2xx) answer.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::size_t)> on_chunk;
  // When set, takes each piece of a successful answer's body in order, and the answer's body
  // stays empty; a failure ends the transfer with it.
  std::function<Status(std::string_view)> write_body;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Whether an address is https (scheme compared in any letter case).
bool is_https(std::string_view url);

// Fails when no answer arrives, the body is larger than allowed or write_body fails. An
// address that isn't https (unless allowed) is refused before anything is sent.
Result<HttpAnswer> http_get(const HttpGet& request);

}  // namespace shell
