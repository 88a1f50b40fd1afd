#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "settings/credential_store.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

using settings::Settings;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Every test runs against a store of its own, never the desktop's keyring.
class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override { settings::testing::use_credential_store(&store); }
  void TearDown() override { settings::testing::use_credential_store(nullptr); }
  std::filesystem::path file() const { return dir / "settings.json"; }

  settings::MemoryCredentialStore store;
  TempDir dir;
};

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(SettingsFile, FirstSaveCreatesTheFolderAndFile) {
  auto data_dir = dir / "deeper/ca.bexlor.accounting";
  auto loaded = Settings::load(data_dir);
  EXPECT_FALSE(loaded.get("backup_folder"));
  EXPECT_FALSE(*loaded.key("anthropic"));
  loaded.set("backup_folder", "/home/me/Backups");
  ASSERT_TRUE(loaded.save(data_dir));
  EXPECT_EQ(read_file(data_dir / "settings.json"), "{\n  \"backup_folder\": \"/home/me/Backups\"\n}");
  EXPECT_EQ(names_in(data_dir), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFile, DamagedFilesLoadAsAnEmptyObject) {
  for (std::string damaged : {"[]", "null", "{\"a\": ", "\"text\"", "42", "", "{\"a\": \"\xff\"}", "{} {}"}) {
    write_file(file(), damaged);
    auto loaded = Settings::load(dir.path());
    EXPECT_FALSE(loaded.get("a")) << damaged;
    loaded.set("accountant_name", "Pat");
    ASSERT_TRUE(loaded.save(dir.path())) << damaged;
    EXPECT_EQ(read_file(file()), "{\n  \"accountant_name\": \"Pat\"\n}") << damaged;
  }
}

TEST_F(SettingsFile, WritesSortedPrettyJsonAndKeepsValuesOfOtherKinds) {
  write_file(file(),
             R"({"zeta": [1, {"y": true, "x": null}], "count": 3, "empty": {}, "none": [], "scan_provider": 7})");
  auto loaded = Settings::load(dir.path());
  EXPECT_FALSE(loaded.get("count"));  // not a string: reads as absent
  loaded.set("scan_provider", "gemini");
  loaded.set("backup_folder", "C:\\Back \"ups\"\n\x01 caf\xc3\xa9");
  ASSERT_TRUE(loaded.save(dir.path()));
  EXPECT_EQ(read_file(file()),
            "{\n"
            "  \"backup_folder\": \"C:\\\\Back \\\"ups\\\"\\n\\u0001 caf\xc3\xa9\",\n"
            "  \"count\": 3,\n"
            "  \"empty\": {},\n"
            "  \"none\": [],\n"
            "  \"scan_provider\": \"gemini\",\n"
            "  \"zeta\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": null,\n"
            "      \"y\": true\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(Settings::load(dir.path()).get("backup_folder"), "C:\\Back \"ups\"\n\x01 caf\xc3\xa9");
}

TEST_F(SettingsFile, RemovingTheLastKeyWritesAnEmptyObject) {
  write_file(file(), R"({"backup_folder": "/b"})");
  auto loaded = Settings::load(dir.path());
  loaded.set("backup_folder", std::nullopt);
  loaded.set("never_there", std::nullopt);
  ASSERT_TRUE(loaded.save(dir.path()));
  EXPECT_EQ(read_file(file()), "{}");
}

TEST_F(SettingsFile, AFailedSaveLeavesTheFolderAsItWas) {
  // settings.json is a folder, so the new file can't take its place.
  std::filesystem::create_directories(file() / "inside");
  auto loaded = Settings::load(dir.path());
  loaded.set("backup_folder", "/b");
  auto saved = loaded.save(dir.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), Error::Kind::Io);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});

  // A data folder that can't be made is an Io failure too.
  write_file(dir / "plain", "x");
  auto nowhere = Settings::load(dir / "plain/sub").save(dir / "plain/sub");
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind(), Error::Kind::Io);
}

TEST_F(SettingsFile, ConcurrentUpdatesAllKeepTheirChange) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 10; ++round)
        ASSERT_TRUE(settings::update(dir.path(), [&](Settings& s) -> Status {
          s.set("key_" + std::to_string(i), std::to_string(round));
          return {};
        }));
    });
  for (auto& t : threads) t.join();
  auto loaded = Settings::load(dir.path());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(loaded.get("key_" + std::to_string(i)), "9") << i;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});

  // A failing change saves nothing.
  auto refused = settings::update(dir.path(), [](Settings& s) -> Status {
    s.set("key_0", "changed");
    return invalid("no");
  });
  EXPECT_FALSE(refused);
  EXPECT_EQ(Settings::load(dir.path()).get("key_0"), "9");
}
