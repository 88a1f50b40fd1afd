#pragma once
// The demo's books depend on the local date: tests fix SQLite's clock and the time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "test_vfs.hpp"

namespace demo_testing {

// Halifax time, with 'now' at the given UTC time, for the length of one test.
class FixedClock : public ::testing::Test {
protected:
  void at(const std::string& utc) {
    test_vfs::install();
    ::setenv("TZ", "America/Halifax", 1);
    ::tzset();
    ASSERT_TRUE(test_vfs::set_now(utc));
  }
  void TearDown() override {
    test_vfs::set_now(std::nullopt);
    test_vfs::fail_writes(std::nullopt);
  }
};

}  // namespace demo_testing
