#include "scanning/extract.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "scanning/extract_testing.hpp"

namespace scanning::extract {
namespace {

constexpr std::chrono::milliseconds real_time_limit = std::chrono::seconds(300);

struct Overrides {
  std::mutex mutex;
  std::optional<std::chrono::milliseconds> time_limit;
  std::map<std::string, std::string, std::less<>> base_addresses;
};

Overrides& overrides() {
  static Overrides o;
  return o;
}

std::chrono::milliseconds time_limit() {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  return o.time_limit.value_or(real_time_limit);
}

// curl's process-wide set-up (TLS included) is made once, before the first client.
CURLcode global_setup() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

Error setup_failure(std::string_view reason) {
  return Error::invalid("Couldn't set up the connection: " + std::string(reason));
}

struct Transfer {
  CURL* curl;
  std::string body;
  bool answered = false;  // the final status line and its headers have arrived
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) transfer->answered = true;  // a 1xx block is only an interim answer
  }
  return size * count;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    list = grown;
    return true;
  }
};

}  // namespace

struct Client::Handle {
  CURL* curl;
  std::chrono::milliseconds limit;
};

void Client::Release::operator()(Handle* handle) const {
  if (!handle) return;
  curl_easy_cleanup(handle->curl);
  delete handle;
}

Result<Client> client() {
  if (CURLcode setup = global_setup(); setup != CURLE_OK) return fail(setup_failure(curl_easy_strerror(setup)));
  CURL* curl = curl_easy_init();
  if (!curl) return fail(setup_failure(curl_easy_strerror(CURLE_FAILED_INIT)));
  Client made(new Client::Handle{curl, time_limit()});
  auto limit = static_cast<long>(made.handle_->limit.count());
  auto set = [&](CURLoption option, auto value) { return curl_easy_setopt(curl, option, value); };
  for (CURLcode rc : {
           set(CURLOPT_TIMEOUT_MS, limit),
           set(CURLOPT_NOSIGNAL, 1L),
           set(CURLOPT_SSL_VERIFYPEER, 1L),
           set(CURLOPT_SSL_VERIFYHOST, 2L),
           set(CURLOPT_FOLLOWLOCATION, 0L),
           set(CURLOPT_FORBID_REUSE, 1L),
           set(CURLOPT_FRESH_CONNECT, 1L),
           set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L),
           set(CURLOPT_PROTOCOLS_STR, "http,https"),
       })
    if (rc != CURLE_OK) return fail(setup_failure(curl_easy_strerror(rc)));
  return made;
}

Result<Response> send(Client client, const Request& request, std::string_view service) {
  CURL* curl = client.handle_->curl;
  const std::string name(service);
  auto unreachable = [&] {
    return fail(Error::invalid("Couldn't reach " + name + ". Check the internet connection and try again."));
  };

  Transfer transfer{curl};
  HeaderList headers;
  bool has_expect = false;
  for (const auto& [header, value] : request.headers) {
    if (!headers.add(header + ": " + value)) return unreachable();
    has_expect = has_expect || same_name(header, "Expect");
  }
  // Without this curl holds a large body back for a second, waiting for "100 Continue".
  if (!has_expect && !headers.add("Expect:")) return unreachable();

  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_HTTPHEADER, headers.list);
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  if (request.method == "GET" && request.body.empty()) {
    set(CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else {
    set(CURLOPT_POSTFIELDS, request.body.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (rc != CURLE_OK) return fail(setup_failure(curl_easy_strerror(rc)));

  rc = curl_easy_perform(curl);
  if (!transfer.answered) {
    if (rc == CURLE_OPERATION_TIMEDOUT) return fail(Error::invalid(name + " took too long to answer. Try again."));
    return unreachable();
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  Response response;
  response.status = static_cast<std::uint16_t>(status);
  // A body that stopped short, or isn't JSON, is no answer to read.
  if (rc == CURLE_OK) {
    auto parsed = Json::parse(transfer.body, nullptr, false);
    if (!parsed.is_discarded()) response.body = std::move(parsed);
  }
  return response;
}

std::string base_address(std::string_view real) {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  if (auto it = o.base_addresses.find(real); it != o.base_addresses.end()) return it->second;
  return std::string(real);
}

void testing::set_time_limit(std::optional<std::chrono::milliseconds> limit) {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  o.time_limit = limit;
}

void testing::set_base_address(std::string_view real, std::optional<std::string> replacement) {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  if (replacement) {
    o.base_addresses.insert_or_assign(std::string(real), std::move(*replacement));
  } else if (auto it = o.base_addresses.find(real); it != o.base_addresses.end()) {
    o.base_addresses.erase(it);
  }
}

}  // namespace scanning::extract
