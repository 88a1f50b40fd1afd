// A key saved, read and cleared through the real Secret Service: a keyring daemon of the test's
// own on a private session bus, so the user's keyring is never touched.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "scanning/provider.hpp"
#include "settings/secret_service.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace {

using testing_support::TempDir;

// A program started with the test's environment, its stdin fed with input, stopped at the end.
struct Daemon {
  pid_t pid = -1;
  Daemon(std::vector<std::string> args, const std::string& input) {
    int in[2];
    if (::pipe(in) != 0) return;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
  }
  ~Daemon() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

bool exists_soon(const std::filesystem::path& path) {
  for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::filesystem::exists(path);
}

}  // namespace

TEST(RealSecretService, SavesReadsAndClearsAKey) {
  TempDir dir;
  auto home = dir / "home";
  std::filesystem::create_directories(home / "run");
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
  auto bus = home / "bus";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);
  Daemon dbus({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus.string()}, "");
  ASSERT_GT(dbus.pid, 0);
  ASSERT_TRUE(exists_soon(bus)) << "no session bus";
  Daemon keyring({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, "test-password");
  ASSERT_GT(keyring.pid, 0);
  ASSERT_TRUE(exists_soon(home / "data" / "keyrings" / "login.keyring")) << "no keyring";

  auto data_dir = dir / "app";
  const std::string key = "sk-ant-api03-real-store-key-0042";
  auto saved = settings::update(
      data_dir, [&](settings::Settings& s) { return scanning::set_key(s, scanning::Provider::anthropic, key); });
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(testing_support::read_file(data_dir / "settings.json").find("real-store"), std::string::npos);
  auto held = settings::secret_service_store().get("anthropic_api_key");
  ASSERT_TRUE(held) << held.error().message();
  EXPECT_EQ(*held, key);
  auto status = scanning::scan_settings(settings::Settings::load(data_dir));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->provider, scanning::Provider::anthropic);
  EXPECT_EQ(status->providers[0].hint, "\u20260042");

  ASSERT_TRUE(settings::update(data_dir, [&](settings::Settings& s) {
    return scanning::set_key(s, scanning::Provider::anthropic, std::nullopt);
  }));
  held = settings::secret_service_store().get("anthropic_api_key");
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, std::nullopt);
}
