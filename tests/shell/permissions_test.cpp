#include <gtest/gtest.h>

#include "shell/permissions.hpp"

TEST(Permissions, TheWindowMayRestartButNotEndOrChangeTheWindow) {
  for (const char* refused : {"plugin:process|exit", "plugin:window|set_title", "plugin:window|close", "plugin:log|log",
                              "plugin:fs|read_file", "plugin:shell|open"}) {
    auto check = shell::check_permission(refused);
    ASSERT_FALSE(check) << refused;
    EXPECT_EQ(check.error().kind(), Error::Kind::Shell);
  }
  EXPECT_EQ(shell::check_permission("plugin:process|exit").error().message(), "process.exit not allowed");
  for (const char* used :
       {"plugin:app|version", "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
        "plugin:process|restart", "plugin:resources|close", "plugin:updater|check", "plugin:updater|download",
        "plugin:updater|install", "plugin:updater|download_and_install", "plugin:window|title", "plugin:path|join"}) {
    auto check = shell::check_permission(used);
    ASSERT_TRUE(check) << used << ": " << check.error().message();
  }
  auto parsed = shell::check_permission("plugin:updater|download_and_install");
  EXPECT_EQ(parsed->group, "updater");
  EXPECT_EQ(parsed->command, "download_and_install");
}

TEST(Permissions, MalformedNamesAreNotFound) {
  for (const char* name : {"plugin:", "plugin:app", "plugin:|version", "plugin:app|", "plugin:app|version|x",
                           "Plugin:app|version", "plugin:App|version"}) {
    auto check = shell::check_permission(name);
    EXPECT_FALSE(check) << name;
  }
  EXPECT_EQ(shell::check_permission("plugin:app").error().message(), "Command plugin:app not found");
}

TEST(Permissions, ResolvedListHoldsOneHundredCommandsSortedPerGroup) {
  std::size_t total = 0;
  for (const auto& group : shell::permitted_commands()) {
    total += group.commands.size();
    EXPECT_TRUE(std::is_sorted(group.commands.begin(), group.commands.end())) << group.group;
  }
  EXPECT_EQ(total, 100u);
}
