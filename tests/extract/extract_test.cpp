/*
 * Sends real HTTP requests over loopback to check what scanning::extract makes of good, odd,
 * cut-off and absent answers. FakeService gives complete answers through httplib, while RawServer
 * hands a test the bare socket for broken ones. Both serve from a thread of their own, which their
 * destructors stop and join, so a server object has to live until its requests are finished. The
 * fixture shortens the time limit before each test and restores it afterwards, and its get() sends
 * one request with a new client.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "scanning/extract.hpp"
#include "scanning/extract_testing.hpp"

namespace extract = scanning::extract;
using namespace std::chrono_literals;

namespace {

// A listening socket on 127.0.0.1 that hands each connection to a handler of the test's own,
// for answers no well-behaved server gives.
class RawServer {
public:
  // The handler runs on the accept thread, one connection at a time, and the socket is closed when
  // it returns. Without an accept loop the kernel still completes connections from the listen
  // queue, so a client connects and then waits for nothing. The thread starts last, once the
  // socket is listening and the port is known.
  explicit RawServer(std::function<void(int)> handler, bool accept_connections = true) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which lets the kernel pick a free one. getsockname then reads
    // it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (accept_connections)
      thread_ = std::thread([this] {
        // accept() gives a negative value once the destructor has shut the socket down, and that
        // ends the loop.
        for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;) {
          handler_(client);
          ::close(client);
        }
      });
  }
  // The socket is shut down before the join because the thread may be blocked in accept() and
  // would otherwise never finish. Joining also waits for a handler that is still sleeping. There
  // is no thread to join when connections aren't accepted.
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/thing"; }

private:
  std::function<void(int)> handler_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Reads up to the blank line that ends the request headers, or until the peer closes or an error
// occurs. Closing a socket with unread input can reset the connection, and the client might then
// lose the answer.
void read_request_head(int fd) {
  std::string seen;
  char buffer[4096];
  while (seen.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
}

// The "!" uses the result of write(), since GCC's unused-result warning isn't silenced by a cast
// to void alone.
void write_text(int fd, std::string_view text) { (void)!::write(fd, text.data(), text.size()); }

class HttpHelper : public ::testing::Test {
protected:
  // By convention NO_PROXY keeps a proxy configured in the environment out of the way of these
  // local requests.
  static void SetUpTestSuite() { ::setenv("NO_PROXY", "127.0.0.1", 1); }
  void SetUp() override { extract::testing::set_time_limit(500ms); }
  // The limit isn't held by the fixture and would carry over into later tests.
  void TearDown() override { extract::testing::set_time_limit(std::nullopt); }

  // The client is moved into send(), so each call makes a new one. A failure to create it comes
  // back like any other error.
  static Result<extract::Response> get(const std::string& url, std::string_view service = "Stripe") {
    auto c = extract::client();
    if (!c) return std::unexpected(c.error());
    return extract::send(std::move(*c), extract::Request{"GET", url, {}, {}}, service);
  }
};

// A well-behaved server with a few fixed answers, on a free port.
struct FakeService {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  FakeService() {
    server.Get("/refused", [](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_content(R"({"error": {"message": "Invalid API Key", "code": 1}})", "application/json");
    });
    server.Get("/html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>maintenance</html>", "text/html");
    });
    server.Get("/empty",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/json"); });
    // The target is a real route, so a client that followed the redirect would report 401 instead
    // of 302.
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/refused"); });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      Json echo = {{"method", req.method},
                   {"auth", req.get_header_value("Authorization")},
                   {"version", req.get_header_value("Stripe-Version")},
                   {"type", req.get_header_value("Content-Type")},
                   {"body", req.body}};
      // A status other than 200 shows that the server's own status is passed on.
      res.status = 201;
      res.set_content(echo.dump(), "application/json");
    });
    // Binding happens before the thread starts, so url() has the right port as soon as the
    // constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~FakeService() {
    // stop() makes listen_after_bind() return, without which the join would wait forever.
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace

TEST_F(HttpHelper, NoAnswerFailsWithAMessageNamingTheService) {
  RawServer silent([](int) {}, /*accept_connections=*/false);  // connects, never answers
  auto started = std::chrono::steady_clock::now();
  auto waited = get(silent.url(), "Claude");
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().kind(), Error::Kind::Invalid);
  EXPECT_EQ(waited.error().message(), "Claude took too long to answer. Try again.");
  // Five seconds leaves room for a slow machine above the 500 ms limit, yet catches a limit that
  // isn't applied.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

  int closed_port;
  {
    RawServer gone([](int) {}, false);
    // stoi stops at the first non-digit, so "/v1/thing" after the port does no harm. When the
    // block ends the socket is closed, and a connection to that port is refused.
    closed_port = std::stoi(gone.url().substr(gone.url().rfind(':') + 1));
  }
  auto refused = get("http://127.0.0.1:" + std::to_string(closed_port) + "/", "ChatGPT");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Couldn't reach ChatGPT. Check the internet connection and try again.");
}

TEST_F(HttpHelper, EveryAnswerComesBackWithItsStatus) {
  FakeService service;
  struct Case {
    std::string path;
    std::uint16_t status;
    Json body;
  };
  // An error status is still an answer, not a failure: send() succeeds and leaves the status to
  // the caller. A body that is empty or isn't JSON becomes null.
  for (const auto& c : std::vector<Case>{
           {"/refused", 401, Json::parse(R"({"error": {"message": "Invalid API Key", "code": 1}})")},
           {"/html", 200, nullptr},
           {"/empty", 200, nullptr},
           {"/moved", 302, nullptr},  // redirects are not followed
           {"/missing", 404, nullptr},
       }) {
    auto answer = get(service.url(c.path));
    ASSERT_TRUE(answer) << c.path << ": " << answer.error().message();
    EXPECT_EQ(answer->status, c.status) << c.path;
    EXPECT_EQ(answer->body, c.body) << c.path;
  }
  EXPECT_EQ(get(service.url("/refused"))->body.begin().key(), "error");  // keys keep their order
}

TEST_F(HttpHelper, TheRequestGoesOutAsTheCallerMadeIt) {
  FakeService service;
  auto c = extract::client();
  ASSERT_TRUE(c);
  // The echoed body must match byte for byte, with "&" and "=" left as they are.
  std::string body = "amount=100&currency=cad&" + std::string(5000, 'x');
  auto answer = extract::send(std::move(*c),
                              {"POST",
                               service.url("/echo"),
                               {{"Authorization", "Bearer sk_test_fake"},
                                {"Stripe-Version", "2024-06-20"},
                                {"Content-Type", "application/x-www-form-urlencoded"}},
                               body},
                              "Stripe");
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(answer->status, 201);
  EXPECT_EQ(answer->body, (Json{{"method", "POST"},
                                {"auth", "Bearer sk_test_fake"},
                                {"version", "2024-06-20"},
                                {"type", "application/x-www-form-urlencoded"},
                                {"body", body}}));
}

TEST_F(HttpHelper, ABodyThatStopsShortIsNull) {
  struct Case {
    std::string name;
    bool stall;  // keep the connection open until the limit, or close it early
  };
  for (const auto& c : std::vector<Case>{{"stalls", true}, {"breaks off", false}}) {
    bool stall = c.stall;
    // The headers promise 100 bytes but only 8 arrive. Those 8 are valid JSON by themselves, so
    // the body must be null because it is incomplete, not because it can't be parsed.
    RawServer server([stall](int fd) {
      read_request_head(fd);
      write_text(
          fd,
          "HTTP/1.1 402 Payment Required\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\": 1}");
      // 800 ms outlasts the client's 500 ms limit, so the client gives up first. In the other case
      // the handler returns at once and the connection closes early.
      if (stall) std::this_thread::sleep_for(800ms);
    });
    auto answer = get(server.url(), "Gemini");
    ASSERT_TRUE(answer) << c.name << ": " << answer.error().message();
    EXPECT_EQ(answer->status, 402) << c.name;
    EXPECT_TRUE(answer->body.is_null()) << c.name;
  }
}

TEST(HttpHelperAddresses, TestsCanSendAServiceElsewhere) {
  EXPECT_EQ(extract::base_address("https://api.stripe.com"), "https://api.stripe.com");
  // No request is sent here, only the lookup is checked. The replacement applies to this one
  // address and leaves others unchanged.
  extract::testing::set_base_address("https://api.stripe.com", "http://127.0.0.1:9");
  EXPECT_EQ(extract::base_address("https://api.stripe.com"), "http://127.0.0.1:9");
  EXPECT_EQ(extract::base_address("https://api.openai.com"), "https://api.openai.com");
  // The replacement is shared by the whole process, so it is removed again for the tests that
  // follow.
  extract::testing::set_base_address("https://api.stripe.com", std::nullopt);
  EXPECT_EQ(extract::base_address("https://api.stripe.com"), "https://api.stripe.com");
}
