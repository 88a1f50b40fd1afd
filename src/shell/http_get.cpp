#include "shell/http_get.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace shell {
namespace {

struct Transfer {
  const HttpGet& request;
  CURL* curl;
  HttpAnswer answer;
  bool started = false;
  bool too_large = false;
  std::size_t received = 0;
  std::optional<Error> write_failure;
};

bool success(long status) { return status >= 200 && status < 300; }

void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.answer.status);
  if (!t.request.on_start || !success(t.answer.status)) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.request.on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  start(t);
  if (t.request.max_bytes && t.received + n > t.request.max_bytes) {
    t.too_large = true;
    return 0;
  }
  t.received += n;
  if (t.request.write_body && success(t.answer.status)) {
    if (auto written = t.request.write_body({data, n}); !written) {
      t.write_failure = written.error();
      return 0;
    }
  } else {
    t.answer.body.append(data, n);
  }
  if (t.request.on_chunk && success(t.answer.status) && n > 0) t.request.on_chunk(n);
  return n;
}

}  // namespace

bool is_https(std::string_view url) {
  std::string scheme(url.substr(0, url.find(':')));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https" && url.substr(scheme.size(), 3) == "://";
}

Result<HttpAnswer> http_get(const HttpGet& request) {
  if (!request.allow_plain_http && !is_https(request.url))
    return fail(
        Error::shell("The address of " + request.what + " isn't an https address, so it wasn't used: " + request.url));
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK)
    return fail(Error::shell("Couldn't reach " + request.what + ": " + curl_easy_strerror(global)));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(Error::shell("Couldn't reach " + request.what + "."));
  Transfer t{request, curl.get(), {}};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  const char* protocols = request.allow_plain_http ? "http,https" : "https";
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer ends after a minute without progress.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  if (request.total_timeout_seconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, request.total_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "bexlor-accounting");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  CURLcode code = curl_easy_perform(c);
  if (t.write_failure) return fail(std::move(*t.write_failure));
  if (t.too_large) return fail(Error::shell("The answer from " + request.what + " is larger than expected."));
  if (code == CURLE_OPERATION_TIMEDOUT) {
    std::string what = request.what;
    if (!what.empty()) what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return fail(Error::shell(what + " took too long to answer. Try again."));
  }
  if (code != CURLE_OK)
    return fail(Error::shell("Couldn't reach " + request.what + ": " + curl_easy_strerror(code) +
                             ". Check the internet connection and try again."));
  start(t);  // an empty body still starts (and finishes) the download
  return std::move(t.answer);
}

}  // namespace shell
