#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_lock.hpp"
#include "support/temp_dir.hpp"

TEST(AppLock, OneProgramPerDataFolder) {
  testing_support::TempDir temp;
  auto data = temp / "data";
  auto first = std::make_optional(lock_data_folder(data));  // makes the folder
  ASSERT_TRUE(*first) << first->error().message();

  // A second program, and a second try in this one, are refused while the first holds it.
  pid_t child = ::fork();
  if (child == 0) {
    auto second = lock_data_folder(data);
    ::_exit(!second && second.error().message() == already_open_message ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto again = lock_data_folder(data);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), already_open_message);
  EXPECT_TRUE(lock_data_folder(temp / "other-data"));  // another user's folder is another lock

  // The kernel lets go of the lock of a program that ended, however it ended.
  child = ::fork();
  if (child == 0) {
    auto held = lock_data_folder(temp / "killed");
    ::raise(SIGKILL);
  }
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(lock_data_folder(temp / "killed"));
  first.reset();
  EXPECT_TRUE(lock_data_folder(data));
}
