#include "support/test_host.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {
namespace {

std::string read_line(int fd) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  while (::poll(&ready, 1, 20000) > 0) {
    char c;
    if (::read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

TestHost::TestHost(const std::filesystem::path& home, std::vector<std::string> extra_args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args{BEXLOR_TESTHOST_PATH};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                               std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
  // Local dates follow the test's time zone.
  if (const char* tz = std::getenv("TZ")) env.push_back(std::string("TZ=") + tz);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("could not start " + args[0]);
  }
  pid_ = pid;
  first_line_ = read_line(out[0]);
  ::close(out[0]);
  if (first_line_.starts_with("listening on http://127.0.0.1:"))
    port_ = std::stoi(first_line_.substr(first_line_.rfind(':') + 1));
}

TestHost::~TestHost() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

void TestHost::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::pair<int, std::string> TestHost::post(const std::string& body) const { return post_to("/__invoke", body); }

std::pair<int, std::string> TestHost::post_to(const std::string& path, const std::string& body) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(20, 0);
  auto res = client.Post(path, body, "application/json");
  if (!res) return {0, ""};
  return {res->status, res->body};
}

std::string TestHost::invoke_text(const std::string& cmd, const std::string& args_text) const {
  return post(R"({"cmd": )" + Json(cmd).dump() + R"(, "args": )" + args_text + "}").second;
}

Json TestHost::invoke(const std::string& cmd, const Json& args) const {
  auto [status, body] = post(Json{{"cmd", cmd}, {"args", args}}.dump());
  if (status == 0) return Json("no answer");
  return Json::parse(body);
}

Json TestHost::ok(const std::string& cmd, const Json& args) const {
  Json answer = invoke(cmd, args);
  if (!answer.is_object() || !answer.contains("ok")) {
    ADD_FAILURE() << cmd << ": " << answer.dump();
    return nullptr;
  }
  return answer["ok"];
}

}  // namespace testing_support
