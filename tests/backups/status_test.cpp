/*
 * Checks which folder backups go to and what the status tells about them. The chosen folder is
 * kept under backup_folder in the settings of the data folder, not in a company, so it can be set
 * with none open, while reading the status needs one. Each check of the setting loads it again
 * from there, so it sees what was really saved.
 */
#include "backups/folder.hpp"
#include "companies/host.hpp"
#include "settings/settings.hpp"

using namespace company_tests;

TEST(BackupStatus, DefaultFolderInDocumentsOrTheDataFolder) {
  Host host;
  EXPECT_EQ(host.error("get_backup_status"), "No company is open");
  host.ok("open_company", {{"file", host.create("Maple")}});
  auto status = host.ok("get_backup_status");
  // Before the first backup daysSince is null and due is false. The keys must come in this order,
  // as the texts are compared.
  EXPECT_EQ(status.dump(), Json({{"folder", (host.documents / "Bexlor Accounting Backups").string()},
                                 {"defaultFolder", true},
                                 {"recent", Json::array()},
                                 {"daysSince", nullptr},
                                 {"due", false}})
                               .dump());
  EXPECT_FALSE(fs::exists(host.documents));  // not made until a backup is

  // Without a Documents folder the default lies in the application data folder.
  auto folder = commands::backup_folder(AppPaths::fixed(host.data, std::nullopt));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->path, host.data / "Bexlor Accounting Backups");
  EXPECT_TRUE(folder->is_default);
}

TEST(BackupStatus, ChoosingAFolder) {
  Host host;
  fs::create_directories(host.temp / "My Backups");
  std::string chosen = (host.temp / "My Backups").string();

  // With no company open the choice is saved and the status then can't be read.
  EXPECT_EQ(host.error("set_backup_folder", {{"folder", "  " + chosen + "\t"}}), "No company is open");
  // The two spaces and the tab around the path are gone, and the error answer above did not undo
  // the saving.
  EXPECT_EQ(settings::Settings::load(host.data).get("backup_folder"), chosen);

  host.ok("open_company", {{"file", host.create("Maple")}});
  auto status = host.ok("set_backup_folder", {{"folder", " " + chosen + " "}});
  EXPECT_EQ(status["folder"], chosen);
  EXPECT_EQ(status["defaultFolder"], false);
  auto made = host.ok("back_up_company");
  EXPECT_EQ(made["folder"], chosen);
  auto after = host.ok("get_backup_status");
  // The status lists the backup with the same fields the command answered.
  EXPECT_EQ(after["recent"], Json::array({made}));
  // Zero means a backup made today, as opposed to null for none.
  EXPECT_EQ(after["daysSince"], 0);

  // Exists but is no folder, so a check for mere existence would accept it.
  testing_support::write_file(host.temp / "a-file", "x");
  // A relative path would name another folder depending on where the program was started.
  for (std::string bad : {(host.temp / "a-file").string(), (host.temp / "missing").string(), std::string("."),
                          std::string("../"), std::string("Documents")}) {
    EXPECT_EQ(host.error("set_backup_folder", {{"folder", bad}}), "The folder " + bad + " wasn't found.");
    // A refused folder leaves the earlier choice in place.
    EXPECT_EQ(settings::Settings::load(host.data).get("backup_folder"), chosen);
  }

  for (Json back_to_default : {Json("   "), Json(nullptr)}) {
    // Chosen again in each pass; otherwise the second value would be tested with the default
    // already in force.
    host.ok("set_backup_folder", {{"folder", chosen}});
    auto reset = host.ok("set_backup_folder", {{"folder", back_to_default}});
    EXPECT_EQ(reset["defaultFolder"], true);
    EXPECT_EQ(reset["folder"], (host.documents / "Bexlor Accounting Backups").string());
    // The key is removed, not stored as an empty text.
    EXPECT_EQ(settings::Settings::load(host.data).get("backup_folder"), std::nullopt);
  }
  host.ok("set_backup_folder", {{"folder", chosen}});
  // Leaving the argument out does the same as null.
  EXPECT_EQ(host.ok("set_backup_folder")["defaultFolder"], true);
}
