#include "request_guard.hpp"

#include <algorithm>
#include <cctype>

namespace testhost {
namespace {

std::string lower_trimmed(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::optional<Refusal> refuse_post(const httplib::Request& request, int port) {
  const std::string own_host = "127.0.0.1:" + std::to_string(port);
  if (request.get_header_value_count("Host") != 1 || lower_trimmed(request.get_header_value("Host")) != own_host)
    return Refusal{403, "refused: the request is not addressed to " + own_host};
  if (request.has_header("Origin") && (request.get_header_value_count("Origin") != 1 ||
                                       lower_trimmed(request.get_header_value("Origin")) != "http://" + own_host))
    return Refusal{403, "refused: a page of another origin may not call the test host"};
  std::string type = request.get_header_value("Content-Type");
  if (lower_trimmed(type.substr(0, type.find(';'))) != "application/json")
    return Refusal{415, "refused: send the call as application/json"};
  return std::nullopt;
}

}  // namespace testhost
