#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.hpp"

using namespace testing_support;

// Without a display the window can't be made: the program says so and ends with 101,
// before it has touched the application data folder.
TEST(Startup, WithoutADisplayTheProgramEndsWithStatus101) {
  TempDir home;
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                        (home / "data").string() + "' timeout 60 '" BEXLOR_PROGRAM_EXE "' 2>'" +
                        (home / "err").string() + "'";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 101);
  EXPECT_TRUE(read_file(home / "err").starts_with("error while building the application: ")) << read_file(home / "err");
  EXPECT_FALSE(std::filesystem::exists(home / "data"));
}
