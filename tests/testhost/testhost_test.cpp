#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "json.hpp"
#include "support/temp_dir.hpp"

namespace {

// The built bexlor-testhost, started with a home of its own; stopped when the object goes.
class RunningHost {
public:
  explicit RunningHost(const std::filesystem::path& home, std::vector<std::string> extra = {}) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args{BEXLOR_TESTHOST_PATH};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                 std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      throw std::runtime_error("could not start " + args[0]);
    }
    first_line_ = read_line(out[0]);
    ::close(out[0]);
    auto at = first_line_.rfind(':');
    if (first_line_.starts_with("listening on http://127.0.0.1:")) port_ = std::stoi(first_line_.substr(at + 1));
  }
  ~RunningHost() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  const std::string& first_line() const { return first_line_; }
  int port() const { return port_; }

  // POST /__invoke with body; answers the status and the body text.
  std::pair<int, std::string> post(const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    auto res = client.Post("/__invoke", body, "application/json");
    if (!res) return {0, ""};
    return {res->status, res->body};
  }
  std::string invoke(const std::string& cmd, const std::string& args_text) const {
    return post(R"({"cmd": )" + Json(cmd).dump() + R"(, "args": )" + args_text + "}").second;
  }

private:
  static std::string read_line(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 20000) > 0) {
      char c;
      if (::read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }
  pid_t pid_ = -1;
  int port_ = 0;
  std::string first_line_;
};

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
    EXPECT_EQ(host.invoke(name, "{}"), err("Command " + name + " not found")) << name;

  EXPECT_EQ(host.invoke("set_modules", R"({"modules": ["sales"]})"), err("No company is open"));
  EXPECT_EQ(host.invoke("close_company", R"({"unread": true})"), R"({"ok":null})");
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
    EXPECT_EQ(host.invoke("set_modules", c.args), err(prefix + c.reason)) << c.args;

  // A call that isn't {"cmd": NAME, ...} is the caller's mistake, not a command's answer.
  EXPECT_EQ(host.post("not json").first, 400);
  EXPECT_EQ(host.post(R"({"args": {}})").first, 400);
}

TEST(TestHost, ListensOnTheGivenPort) {
  testing_support::TempDir home;
  int port = free_port();
  RunningHost host(home.path(), {"--port", std::to_string(port)});
  EXPECT_EQ(host.first_line(), "listening on http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(host.invoke("close_company", "{}"), R"({"ok":null})");
}
