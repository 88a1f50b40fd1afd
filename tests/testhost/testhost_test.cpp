#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using RunningHost = testing_support::TestHost;

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string err(const std::string& message) { return R"({"err":)" + Json(message).dump() + "}"; }

}  // namespace

TEST(TestHost, AnswersCommandsAsTheWindowWould) {
  testing_support::TempDir home;
  RunningHost host(home.path());
  ASSERT_GT(host.port(), 0) << host.first_line();

  // Names match exactly, and the not-found text names the command as sent.
  for (std::string name : {"set_modulez", "Set_modules", "set_modules ", "set_module", "x"})
    EXPECT_EQ(host.invoke_text(name, "{}"), err("Command " + name + " not found")) << name;

  EXPECT_EQ(host.invoke_text("set_modules", R"({"modules": ["sales"]})"), err("No company is open"));
  EXPECT_EQ(host.invoke_text("close_company", R"({"unread": true})"), R"({"ok":null})");
  EXPECT_EQ(host.post(R"({"cmd": "close_company"})").second, R"({"ok":null})");

  const std::string prefix = "invalid args `modules` for command `set_modules`: ";
  struct Case {
    std::string args;
    std::string reason;
  };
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
