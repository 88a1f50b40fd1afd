#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixture.hpp"
#include "reports/csv_file.hpp"

using namespace reports_tests;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string bom = "\xEF\xBB\xBF";

// Files in the folder, by name.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& item : std::filesystem::directory_iterator(folder)) out.push_back(item.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(SaveCsv, WritesTheByteOrderMarkAndReplacesAnExistingFile) {
  Company host;  // no company needs to be open: the command takes no lock
  host.state.close();
  TempDir dir;
  auto path = dir / "Balance sheet 2026-06-30.csv";
  const std::string contents = "Account,Amount\r\n\"Repairs, Maintenance\",12.50\r\n";
  EXPECT_EQ(host.failure("save_csv", {{"path", path.string()}, {"contents", contents}}), "");
  EXPECT_EQ(read_file(path), bom + contents);

  chmod(path.c_str(), 0640);
  EXPECT_EQ(host.failure("save_csv", {{"path", path.string()}, {"contents", "x\r\n"}}), "");
  EXPECT_EQ(read_file(path), bom + "x\r\n");  // replaced, not appended to
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // a replaced file keeps its permissions

  auto upper = dir / "REPORT.CSV";
  EXPECT_EQ(host.failure("save_csv", {{"path", upper.string()}, {"contents", ""}}), "");
  EXPECT_EQ(read_file(upper), bom);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"Balance sheet 2026-06-30.csv", "REPORT.CSV"}));
}

TEST(SaveCsv, RefusesOtherExtensionsAndLeavesTheOldFileWhenTheWriteFails) {
  TempDir dir;
  EXPECT_EQ(reports::save_csv((dir / "report.txt").string(), "a").error().message(), "Save the export as a .csv file.");
  EXPECT_EQ(reports::save_csv((dir / "report.csv.bak").string(), "a").error().message(),
            "Save the export as a .csv file.");
  EXPECT_TRUE(names_in(dir.path()).empty());

  // A missing folder fails with the system's text and creates nothing.
  auto missing = reports::save_csv((dir / "no such folder" / "r.csv").string(), "a");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), Error::Kind::Io);
  EXPECT_EQ(missing.error().message(), "No such file or directory");

  // When the final step fails, what stood at the path is untouched and no temporary file stays.
  auto blocked = dir / "blocked.csv";
  std::filesystem::create_directory(blocked);
  write_file(blocked / "inside.txt", "keep");
  auto failed = reports::save_csv(blocked.string(), "new");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), Error::Kind::Io);
  EXPECT_EQ(read_file(blocked / "inside.txt"), "keep");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"blocked.csv"}));
}
