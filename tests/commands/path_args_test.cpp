// Paths and file names that commands receive from the pages.
#include <gtest/gtest.h>

#include <map>

#include "support/command_runner.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

std::map<std::filesystem::path, std::string> files_under(const std::filesystem::path& folder) {
  std::map<std::filesystem::path, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path()] = read_file(entry.path());
  return files;
}

std::string with_nul(const std::string& before, const std::string& after) {
  return before + std::string(1, '\0') + after;
}

}  // namespace

// A NUL ends a name at the system call: "x.sqlite\0.csv" passed the ".csv" test and replaced
// the company file. Every path-taking command refuses it and touches nothing.
TEST(PathArguments, ANulInAPathIsRefusedAndNoFileChanges) {
  TempDir home;
  CommandRunner runner(home / "data");
  Json made = runner.call("create_company", R"({"name": "Maple Bakery", "fiscalYearStartMonth": 1, "modules": []})");
  ASSERT_TRUE(made.is_object()) << made;
  ASSERT_TRUE(runner.call("open_company", Json{{"file", made["file"]}}.dump()).is_object());
  Json backup = runner.call("back_up_company");
  ASSERT_TRUE(backup.is_object()) << backup;
  std::string company = (home / "data" / "companies" / made["file"].get<std::string>()).string();
  std::string backup_path =
      (std::filesystem::path(backup["folder"].get<std::string>()) / backup["fileName"].get<std::string>()).string();
  runner.call("close_company");
  auto before = files_under(home.path());

  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"save_csv", {{"path", with_nul(company, ".csv")}, {"contents", "a,b\r\n"}}, "error: Invalid argument"},
      {"save_csv",
       {{"path", with_nul((home / "new.csv").string(), ".txt")}, {"contents", "a"}},
       "error: Invalid argument"},
      {"inspect_backup",
       {{"path", with_nul(backup_path, ".x")}},
       "error: Couldn't read " + with_nul(backup_path, ".x") + ": Invalid argument"},
      {"restore_backup",
       {{"path", with_nul(backup_path, "")}},
       "error: Couldn't read " + with_nul(backup_path, "") + ": Invalid argument"},
      {"set_backup_folder",
       {{"folder", with_nul(home.path().string(), "/x")}},
       "error: The folder " + with_nul(home.path().string(), "/x") + " wasn't found."},
      {"open_company",
       {{"file", with_nul(made["file"].get<std::string>(), "x.sqlite")}},
       "error: Invalid company file name."},
  };
  for (const auto& c : cases) EXPECT_EQ(runner.call(c.command, c.args.dump()), Json(c.error)) << c.command;
  EXPECT_EQ(files_under(home.path()), before);
  EXPECT_EQ(runner.call("current_company"), nullptr);
}

// The temporary file written beside an export shortens its own name to fit the folder's limit.
TEST(PathArguments, AnExportWithALongLegalNameSaves) {
  TempDir home;
  CommandRunner runner(home / "data");
  for (std::string stem : {std::string(251, 'a'), std::string(236, 'b'), "é" + std::string(245, 'c')}) {
    auto path = home / (stem + ".csv");
    ASSERT_EQ(runner.call("save_csv", Json{{"path", path.string()}, {"contents", "x\r\n"}}.dump()), nullptr)
        << stem.size();
    EXPECT_EQ(read_file(path), "\xEF\xBB\xBFx\r\n");
  }
  EXPECT_EQ(files_under(home.path()).size(), 3u);
  auto too_long = home / (std::string(252, 'd') + ".csv");
  EXPECT_EQ(runner.call("save_csv", Json{{"path", too_long.string()}, {"contents", "x"}}.dump()),
            Json("error: File name too long"));
}
