#pragma once
// The HTTP JSON helper through which every outside service (Stripe, the AI document readers)
// is reached: one request per client, an overall limit of 300 seconds, and the answer's status
// with its JSON whatever the status. Only a request that gets no answer at all fails.
// It blocks the calling worker thread: call it without holding the AppState lock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "json.hpp"

namespace scanning::extract {

// A request complete as it is sent: the caller's method, address, headers and body.
struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Response {
  std::uint16_t status = 0;
  Json body;  // null when the body was missing, incomplete or not JSON
};

// One HTTP client, good for one request: nothing is kept from one request to the next.
class Client {
public:
  Client(Client&&) noexcept = default;
  Client& operator=(Client&&) noexcept = default;

private:
  friend Result<Client> client();
  friend Result<Response> send(Client client, const Request& request, std::string_view service);
  struct Handle;
  struct Release {
    void operator()(Handle* handle) const;
  };
  explicit Client(Handle* handle) : handle_(handle) {}
  std::unique_ptr<Handle, Release> handle_;
};

// Builds a client ("Couldn't set up the connection: {}" when the HTTP library can't).
Result<Client> client();

// Sends one request. service is the name the user knows it by ("Stripe", "Claude", "ChatGPT",
// "Gemini"); it names the service in "{} took too long to answer. Try again." and
// "Couldn't reach {}. Check the internet connection and try again.".
Result<Response> send(Client client, const Request& request, std::string_view service);

// The address to put in front of a service's paths: real ("https://api.stripe.com"), unless a
// test sent that service elsewhere.
std::string base_address(std::string_view real);

}  // namespace scanning::extract
