#include <gtest/gtest.h>

#include "shell/config.hpp"

TEST(AppConfig, HoldsTheProductAndItsWindow) {
  auto config = shell::build_config();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->product_name, "Bexlor Accounting");
  EXPECT_EQ(config->version_text, "0.7.7");
  EXPECT_EQ(config->version.text(), "0.7.7");
  EXPECT_EQ(config->identifier, "ca.bexlor.accounting");
  EXPECT_EQ(config->window.label, "main");
  EXPECT_EQ(config->window.page, "index.html");
  EXPECT_EQ(config->window.title, "Bexlor Accounting");
  EXPECT_EQ(config->window.width, 1280);
  EXPECT_EQ(config->window.height, 800);
  EXPECT_EQ(config->window.min_width, 1000);
  EXPECT_EQ(config->window.min_height, 640);
  EXPECT_FALSE(config->window.shell_file_drop);
  ASSERT_EQ(config->updater.endpoints.size(), 1u);
  EXPECT_TRUE(config->updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(config->updater.endpoints[0].ends_with("/latest.json"));
  EXPECT_EQ(config->icons.size(), 5u);
  EXPECT_EQ(config->window_icon_rgba.size(), 4096u);
}
