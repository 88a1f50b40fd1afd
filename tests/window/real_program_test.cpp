#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_lock.hpp"
#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

pid_t start(std::vector<std::string> args, const std::filesystem::path& log) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(log.c_str(), "w", stdout);
    (void)out;
    dup2(STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A display of its own: the first free number from one chosen by the process id.
struct XServer {
  pid_t pid = -1;
  std::string display;
  explicit XServer(const std::filesystem::path& log) {
    for (int n = 200 + getpid() % 500, tries = 0; tries < 20; ++n, ++tries) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display = ":" + std::to_string(n);
      pid = start({"Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, log);
      auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(50ms);
      if (std::filesystem::exists(socket) && waitpid(pid, nullptr, WNOHANG) == 0) return;
      stop(pid);
      pid = -1;
    }
  }
  ~XServer() { stop(pid); }
};

}  // namespace

// The program itself, as a user starts it: no test hooks, no session bus, a fresh home.
TEST(RealProgram, OpensItsWindowWithThePagesRendered) {
  TempDir home;
  XServer x(home / "xvfb.log");
  ASSERT_GT(x.pid, 0) << "Xvfb did not start";
  setenv("DISPLAY", x.display.c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  pid_t program = start({BEXLOR_PROGRAM_EXE}, home / "program.log");
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GdkWindow* root = gdk_get_default_root_window();
  auto png = home / "screen.png";
  double share = 0;
  for (int i = 0; i < 80 && share < 0.05; ++i) {
    std::this_thread::sleep_for(250ms);
    // The window stands at the top left, 1280 by 800, on a screen without a window manager.
    if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, 1280, 800)) {
      gdk_pixbuf_save(shot, png.c_str(), "png", nullptr, nullptr);
      g_object_unref(shot);
      share = window_testing::non_background_share(png);
    }
  }
  bool running = waitpid(program, nullptr, WNOHANG) == 0;
  stop(program);
  EXPECT_TRUE(running) << read_file(home / "program.log");
  EXPECT_GT(share, 0.05) << "the window looks blank\n" << read_file(home / "program.log");
}

// A second program on the same data folder says so and leaves, touching nothing: the half-done
// file that the first one's start would clear is still there.
TEST(RealProgram, ASecondProgramOnTheSameDataFolderIsRefused) {
  TempDir home;
  auto data = home / "data";
  auto first = lock_data_folder(data / "ca.bexlor.accounting");
  ASSERT_TRUE(first) << first.error().message();
  std::filesystem::create_directories(data / "ca.bexlor.accounting" / "companies");
  auto leftover = data / "ca.bexlor.accounting" / "companies" / ".restoring-0123.tmp";
  write_file(leftover, "the first program's");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  pid_t program = start({BEXLOR_PROGRAM_EXE}, home / "program.log");
  int status = -1;
  for (int i = 0; i < 100 && waitpid(program, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
  if (!WIFEXITED(status)) stop(program);
  ASSERT_TRUE(WIFEXITED(status)) << read_file(home / "program.log");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read_file(home / "program.log").find(already_open_message), std::string::npos)
      << read_file(home / "program.log");
  EXPECT_TRUE(std::filesystem::exists(leftover));
  EXPECT_FALSE(lock_data_folder(data / "ca.bexlor.accounting"));  // the first still holds it
}
