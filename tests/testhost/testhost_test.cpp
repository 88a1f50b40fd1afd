/*
 * Checks the test host from the outside, over HTTP on the loopback address: the exact text of its
 * answers, the status codes for calls it refuses, and that a refused call changes nothing. Each
 * test starts its own host on its own temporary home folder, declared before the host so that it
 * is removed only after the host is gone. Ordinary calls go through the TestHost helper, while
 * post_with writes the request by hand where the path or headers matter. Expected answers are
 * compared as text, so spacing and key order count.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using RunningHost = testing_support::TestHost;

// Binds to port 0, which makes the system pick an unused port, then reads the choice back with
// getsockname. The socket is closed before returning so that the host can bind the port itself.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Goes in as the size of the buffer and comes back as the size of the address, so it must be set
  // before the call.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is stored in network byte order. Without ntohs, 8080 (0x1F90) would read as 36895
  // (0x901F) on a little-endian machine.
  return ntohs(address.sin_port);
}

// Dumping the message through Json adds the quotes and escapes any inside it, so a message that
// contains quotation marks still gives valid text to compare.
std::string err(const std::string& message) { return R"({"err":)" + Json(message).dump() + "}"; }

}  // namespace

TEST(TestHost, AnswersCommandsAsTheWindowWould) {
  testing_support::TempDir home;
  RunningHost host(home.path());
  ASSERT_GT(host.port(), 0) << host.first_line();

  // Names match exactly, and the not-found text names the command as sent.
  for (std::string name : {"set_modulez", "Set_modules", "set_modules ", "set_module", "x"})
    EXPECT_EQ(host.invoke_text(name, "{}"), err("Command " + name + " not found")) << name;

  // These arguments are well formed, so the call gets past the argument checks and fails only for
  // want of an open company. The malformed ones below are refused for their shape although no
  // company is open either.
  EXPECT_EQ(host.invoke_text("set_modules", R"({"modules": ["sales"]})"), err("No company is open"));
  EXPECT_EQ(host.invoke_text("close_company", R"({"unread": true})"), R"({"ok":null})");
  EXPECT_EQ(host.post(R"({"cmd": "close_company"})").second, R"({"ok":null})");

  const std::string prefix = "invalid args `modules` for command `set_modules`: ";
  struct Case {
    std::string args;
    std::string reason;
  };
  // The arguments are raw text because a Json object can't hold the same key twice. In the last
  // case an object stands where a string belongs, yet the repeated key inside it is what gets
  // reported.
  for (const auto& c : std::vector<Case>{
           {"{}", "command set_modules missing required key modules"},
           {R"({"modules": null})", "invalid type: null, expected a sequence"},
           {R"({"modules": 5})", "invalid type: integer `5`, expected a sequence"},
           {R"({"modules": ["sales", 3]})", "invalid type: integer `3`, expected a string"},
           {R"({"modules": ["sales"], "modules": []})", "duplicate field `modules`"},
           {R"({"modules": [{"key": "sales", "key": "payroll"}]})", "duplicate field `key`"},
       })
    EXPECT_EQ(host.invoke_text("set_modules", c.args), err(prefix + c.reason)) << c.args;

  // A call that isn't {"cmd": NAME, ...} is the caller's mistake, not a command's answer.
  EXPECT_EQ(host.post("not json").first, 400);
  EXPECT_EQ(host.post(R"({"args": {}})").first, 400);
}

TEST(TestHost, ListensOnTheGivenPort) {
  testing_support::TempDir home;
  int port = free_port();
  RunningHost host(home.path(), {"--port", std::to_string(port)});
  EXPECT_EQ(host.first_line(), "listening on http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(host.invoke_text("close_company", "{}"), R"({"ok":null})");
}

// Arguments that aren't one JSON object fail the call, never read as none: a lock date sent
// that way was removed and the call answered ok.
TEST(TestHost, ABodyOrArgumentsThatAreNotOneObjectAreRefused) {
  testing_support::TempDir home;
  RunningHost host(home.path());
  Json made =
      host.ok("create_company", {{"name", "Lock Test"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
  host.ok("open_company", {{"file", made["file"]}});
  EXPECT_EQ(host.ok("set_locked_through", {{"date", "2024-12-31"}}), "2024-12-31");

  std::string call = R"({"cmd": "set_locked_through", "args": {"date": null}})";
  auto bom = host.post("\xEF\xBB\xBF" + call);
  EXPECT_EQ(bom,
            std::make_pair(
                400, std::string("bad call: The call starts with a byte-order mark; send the JSON object alone.")));
  auto list = host.post("[" + call + "]");
  EXPECT_EQ(list, std::make_pair(400, std::string("bad call: The call is not a JSON object.")));
  const std::string prefix = "invalid args for command `set_locked_through`: ";
  // A wrong shape in the arguments is the command's own err answer, unlike the 400 for a wrong
  // shape of the whole call.
  EXPECT_EQ(host.invoke_text("set_locked_through", R"([{"date": null}])"),
            err(prefix + "invalid type: sequence, expected a map"));
  EXPECT_EQ(host.invoke_text("set_locked_through", "null"), err(prefix + "invalid type: null, expected a map"));
  // Each refused call carried a null date or none, so the date still being there shows that none
  // of them got through.
  EXPECT_EQ(host.ok("current_company", Json::object())["lockedThrough"], "2024-12-31");
}

namespace {

// A status of 0 means no HTTP/1.1 response came back, which matches none of the codes the tests
// expect.
struct Answer {
  int status = 0;
  std::string body;
};

// One POST written by hand, so its Host, Origin and Content-Type are exactly the given ones.
Answer post_with(int port, const std::string& path, const std::vector<std::string>& headers, const std::string& body,
                 const std::string& type) {
  std::string request = "POST " + path + " HTTP/1.1\r\n";
  bool has_host = false;
  for (const auto& h : headers) has_host |= h.starts_with("Host:");
  // A Host header from the caller replaces the default one, since sending both would make the
  // request invalid. The check above is case-sensitive, so the header must be spelled "Host:".
  if (!has_host) request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const auto& h : headers) request += h + "\r\n";
  // Asking the host to close the connection is what ends the read loop below, which runs until
  // recv reports the end.
  request += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Answer answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    for (std::size_t sent = 0; sent < request.size();) {
      // send may take only part of the request, so the loop goes on from where it stopped.
      // MSG_NOSIGNAL turns a connection closed early into an error return instead of a signal that
      // would end the test program.
      ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::string response;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
      response.append(buffer, static_cast<std::size_t>(n));
    // "HTTP/1.1 " is 9 characters long, so atoi starts at the code and stops at the space after
    // it: "HTTP/1.1 403 Forbidden" gives 403.
    if (response.starts_with("HTTP/1.1 ")) answer.status = std::atoi(response.c_str() + 9);
    if (auto at = response.find("\r\n\r\n"); at != std::string::npos) answer.body = response.substr(at + 4);
  }
  ::close(fd);
  return answer;
}

}  // namespace

// A page in the developer's browser can post to 127.0.0.1 without a preflight only as
// text/plain, and a rebound name arrives with its own Host: the host serves neither.
TEST(TestHost, ServesCallsOnlyFromItsOwnOriginAsJson) {
  testing_support::TempDir home;
  RunningHost host(home.path());
  std::string own = "http://127.0.0.1:" + std::to_string(host.port());
  // Saving a file is a call whose effect shows on disk, so the test can tell a refused call from
  // one that ran and then answered with a refusal.
  std::string save =
      Json{{"cmd", "save_csv"}, {"args", {{"path", (home / "x.csv").string()}, {"contents", "a"}}}}.dump();
  // The first case has both a foreign origin and a wrong type and expects 403, so the origin is
  // judged before the type. The 415 cases send no Origin and get the default Host, which leaves
  // the type as the only thing wrong.
  struct Case {
    std::string path;
    std::vector<std::string> headers;
    std::string type;
    int status;
  } cases[] = {
      {"/__invoke", {"Origin: https://evil.example"}, "text/plain", 403},
      {"/__invoke", {}, "text/plain;charset=UTF-8", 415},
      {"/__invoke", {"Origin: https://evil.example"}, "application/json", 403},
      {"/__invoke", {"Host: evil.example:" + std::to_string(host.port())}, "application/json", 403},
      {"/__script", {"Origin: null"}, "application/json", 403},
      {"/__reset", {}, "application/x-www-form-urlencoded", 415},
  };
  for (const auto& c : cases) {
    auto res = post_with(host.port(), c.path, c.headers, c.path == "/__invoke" ? save : "{}", c.type);
    EXPECT_EQ(res.status, c.status) << c.path << " " << c.type << " " << res.body;
    EXPECT_TRUE(res.body.starts_with("refused: ")) << res.body;
  }
  EXPECT_FALSE(std::filesystem::exists(home / "x.csv"));

  // Its own pages and the tests are served.
  auto own_page = post_with(host.port(), "/__invoke", {"Origin: " + own}, save, "application/json; charset=utf-8");
  EXPECT_EQ(own_page.body, R"({"ok":null})");
  EXPECT_TRUE(std::filesystem::exists(home / "x.csv"));
}

// The readers behind the scripted shell answers recurse; a deep argument is an error, not a crash.
TEST(TestHost, ADeeplyNestedArgumentAnswersAnError) {
  testing_support::TempDir home;
  RunningHost host(home.path());
  // The brackets are balanced, so depth is the only thing wrong with the text.
  std::string deep = R"({"options": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string reason = "nested more than 64 levels deep, expected a map of arguments";
  EXPECT_EQ(host.invoke_text("plugin:dialog|open", deep),
            err("invalid args for command `plugin:dialog|open`: " + reason));
  EXPECT_EQ(host.invoke_text("update_company_details", deep),
            err("invalid args for command `update_company_details`: " + reason));
  auto script = post_with(
      host.port(), "/__script", {},
      R"({"cmd": "plugin:dialog|open", "answer": {"ok": )" + std::string(100000, '[') + std::string(100000, ']') + "}}",
      "application/json");
  EXPECT_EQ(script.status, 400);
  // Still serving.
  EXPECT_EQ(host.invoke_text("plugin:dialog|open", "{}"), R"({"ok":null})");
}
