// Making the demo file: a failed or interrupted build leaves no demo behind, old side files go,
// the flag marks only the demo, and builds in one process never overlap.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "companies/company_files.hpp"
#include "db/connection.hpp"
#include "demo/demo.hpp"
#include "demo_clock.hpp"
#include "support/company_file.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

class DemoFile : public demo_testing::FixedClock {
protected:
  // GoogleTest makes a new fixture object for each test, so every test starts with its own folder
  // and names() can be compared with a complete list.
  testing_support::TempDir dir;
  // 15:00 UTC is 11:00 in Halifax, so the local and the UTC date are both the 10th here.
  void SetUp() override { at("2027-03-10 15:00:00"); }

  // The names of the folder, side files and leftovers included.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(dir.path())) out.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before tests compare them.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::int64_t entries_in_demo() {
    auto conn = db::open(dir / "demo.sqlite");
    EXPECT_TRUE(conn);
    // A failed open or query gives -1, which no real count can equal.
    return conn ? conn->query_int64("SELECT count(*) FROM journal_entries").value_or(-1) : -1;
  }
};

TEST_F(DemoFile, ABuildThatFailsPartwayLeavesNoFile) {
  // From the schema's first page to late in the sample books (a build writes about 1,500 times).
  for (int writes : {0, 40, 400, 800, 1200}) {
    SCOPED_TRACE(writes);
    test_vfs::fail_writes(std::string(demo::build_name), writes);
    auto made = demo::create(dir.path());
    // The fault is lifted before the checks, because the build after the loop uses the same folder
    // and has to succeed there without any cleaning up in between.
    test_vfs::fail_writes(std::nullopt);
    EXPECT_FALSE(made);
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
  ASSERT_TRUE(demo::create(dir.path()));
  EXPECT_EQ(names(), std::vector<std::string>{"demo.sqlite"});
}

TEST_F(DemoFile, OldSideFilesAndAnInterruptedBuildAreClearedFirst) {
  testing_support::write_file(dir / "demo.sqlite", "old books");
  testing_support::write_file(dir / "demo.sqlite-wal", "old log");
  testing_support::write_file(dir / "demo.sqlite-shm", "old index");
  // SQLite takes a "-wal" file beside a database of the same name as its log, so a leftover one
  // must not meet a freshly built file.
  testing_support::write_file(dir / (std::string(demo::build_name) + "-wal"), "half a build");
  testing_support::write_file(dir / std::string(demo::build_name), "half a build");
  auto made = demo::create(dir.path());
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->file, "demo.sqlite");
  EXPECT_EQ(made->name, "Harbourview Outfitters (Demo)");
  EXPECT_EQ(names(), std::vector<std::string>{"demo.sqlite"});
  // 45 is the number of entries that seed_test.cpp lists one by one for the same date.
  EXPECT_EQ(entries_in_demo(), 45);
}

TEST_F(DemoFile, AnExistingDemoFileIsKeptAndTwoBuildsAtOnceMakeOne) {
  // Both calls must report success, including the one that finds the demo already made.
  std::thread first([&] { EXPECT_TRUE(demo::create_if_missing(dir.path())); });
  std::thread second([&] { EXPECT_TRUE(demo::create_if_missing(dir.path())); });
  first.join();
  second.join();
  EXPECT_EQ(names(), std::vector<std::string>{"demo.sqlite"});
  EXPECT_EQ(entries_in_demo(), 45);

  {
    // This connection goes out of scope with the block, before the next call looks at the file.
    auto conn = db::open(dir / "demo.sqlite");
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("UPDATE company_info SET phone = 'kept'"));
  }
  // A rebuild would overwrite the edited phone number, so reading 'kept' back shows that the file
  // was left alone.
  ASSERT_TRUE(demo::create_if_missing(dir.path()));
  auto conn = db::open(dir / "demo.sqlite");
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->query_optional_text("SELECT phone FROM company_info").value(), "kept");
}

TEST_F(DemoFile, OnlyTheDemoCarriesTheFlag) {
  // The company is itself called "Demo", so an answer based on the name would fail here.
  auto made = companies::create(dir.path(), "Demo", 1, {"purchases"});
  ASSERT_TRUE(made);
  auto own = db::open(dir / made->file);
  ASSERT_TRUE(own);
  EXPECT_EQ(demo::is_demo(*own), false);
  // With no company_info row to read the flag from, the answer still has to be false.
  ASSERT_TRUE(own->execute("DELETE FROM company_info"));
  EXPECT_EQ(demo::is_demo(*own), false);

  testing_support::TempDir other;
  ASSERT_TRUE(demo::create(other.path()));
  auto conn = db::open(other / "demo.sqlite");
  ASSERT_TRUE(conn);
  EXPECT_EQ(demo::is_demo(*conn), true);
}

}  // namespace
