#include <thread>

#include "companies/company_files.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

void make_company_file(const fs::path& path, const std::string& name) {
  auto conn = plain(path);
  ASSERT_TRUE(conn.exec("CREATE TABLE company_info (id INTEGER PRIMARY KEY, name TEXT, copy_id TEXT)"));
  ASSERT_TRUE(conn.execute("INSERT INTO company_info (id, name) VALUES (1, ?1)", name));
}

std::vector<std::string> names_of(const std::vector<companies::CompanyFile>& list) {
  std::vector<std::string> names;
  for (const auto& c : list) names.push_back(c.name);
  return names;
}

}  // namespace

TEST(ListCompanies, EmptyFolderListsNothing) {
  Host host;
  EXPECT_EQ(host.ok("list_companies"), Json::array());
}

TEST(ListCompanies, SortsByLoweredNameAndStandsUnreadableFilesUnderTheirFileName) {
  testing_support::TempDir dir;
  make_company_file(dir / "b.sqlite", "banana");
  make_company_file(dir / "a.sqlite", "Apple");
  make_company_file(dir / "c.sqlite", "cherry");
  make_company_file(dir / "ACME.SQLITE", "Upper case extension");
  testing_support::write_file(dir / "x.sqlite", "not a database");
  testing_support::write_file(dir / "b.sqlite-wal", "");
  testing_support::write_file(dir / ".sqlite", "");
  {
    // A file older than the accountant's-copy columns.
    auto conn = plain(dir / "old.sqlite");
    ASSERT_TRUE(
        conn.exec("CREATE TABLE company_info (id INTEGER PRIMARY KEY, name TEXT); "
                  "INSERT INTO company_info VALUES (1, 'Old Books')"));
  }
  {
    auto conn = plain(dir / "copy.sqlite");
    ASSERT_TRUE(
        conn.exec("CREATE TABLE company_info (id INTEGER PRIMARY KEY, name TEXT, copy_id TEXT); "
                  "INSERT INTO company_info VALUES (1, 'Client Copy', 'abc')"));
  }

  auto listed = companies::list(dir.path());
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_EQ(names_of(*listed),
            (std::vector<std::string>{"Apple", "banana", "cherry", "Client Copy", "Old Books", "x.sqlite"}));
  for (const auto& c : *listed) {
    EXPECT_EQ(c.accountant_copy, c.name == "Client Copy") << c.name;
    if (c.name == "x.sqlite") {
      EXPECT_EQ(c.file, "x.sqlite");
    }
  }
  EXPECT_EQ(companies::to_json(listed->front()).dump(), R"({"file":"a.sqlite","name":"Apple","accountantCopy":false})");
}

TEST(ListCompanies, FolderThatCantBeReadFails) {
  testing_support::TempDir dir;
  auto listed = companies::list(dir / "missing");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind(), Error::Kind::Io);
}

TEST(CreateCompany, TrimsTheNameAndWritesTheDetailsRowAndModules) {
  Host host;
  auto made =
      host.ok("create_company", {{"name", "  Acme  "}, {"fiscalYearStartMonth", 4}, {"modules", {"payroll", "sales"}}});
  EXPECT_EQ(made.dump(), R"({"file":"acme.sqlite","name":"Acme","accountantCopy":false})");
  auto conn = plain(host.companies() / "acme.sqlite");
  EXPECT_EQ(*conn.query_int64("PRAGMA user_version"), 31);
  EXPECT_EQ(
      *conn.query_optional_text("SELECT name || '/' || fiscal_year_start_month || '/' || setup_done FROM company_info"),
      "Acme/4/0");
  EXPECT_EQ(host.ok("list_companies"), Json::array({made}));
}

TEST(CreateCompany, RefusesInTheOrderOfItsChecksAndCreatesNothing) {
  Host host;
  host.create("Acme");
  struct Case {
    std::string name;
    unsigned month;
    std::vector<std::string> modules;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{
           {"Acme", 0, {}, "Fiscal year start month must be 1-12."},
           {"Acme", 13, {}, "Fiscal year start month must be 1-12."},
           {"!!!", 13, {}, "Fiscal year start month must be 1-12."},
           {"!!!", 1, {}, "Company name must contain letters or numbers."},
           {" \xE6\x97\xA5 ", 1, {}, "Company name must contain letters or numbers."},
           {"ACME", 1, {}, "ACME has already been set up on this computer."},
           {"Widgets", 1, {"inventory"}, "Inventory needs Purchases & Payables to be turned on."},
           {"Widgets", 1, {"nope"}, "Unknown module: nope"},
       }) {
    auto message =
        host.error("create_company", {{"name", c.name}, {"fiscalYearStartMonth", c.month}, {"modules", c.modules}});
    EXPECT_EQ(message, c.message) << c.name;
  }
  // The failed creations left no file or companion behind, and the first company is untouched.
  EXPECT_EQ(folder_names(host.companies()), std::vector<std::string>{"acme.sqlite"});
  auto conn = plain(host.companies() / "acme.sqlite");
  EXPECT_EQ(*conn.query_optional_text("SELECT name FROM company_info"), "Acme");
}

TEST(CreateCompany, MissingArgumentFailsBeforeAnyWork) {
  Host host;
  auto message = host.error("create_company", {{"name", "Acme"}, {"modules", Json::array()}});
  EXPECT_NE(message.find("fiscalYearStartMonth"), std::string::npos) << message;
  EXPECT_TRUE(folder_names(host.data).empty());
}

TEST(CreateCompany, CompanionsLeftByADeletedFileDontBecomePartOfTheNewOne) {
  testing_support::TempDir dir;
  testing_support::write_file(dir / "acme.sqlite-wal", std::string(4096, 'x'));
  testing_support::write_file(dir / "acme.sqlite-shm", std::string(4096, 'y'));
  auto made = companies::create(dir.path(), "Acme", 1, {});
  ASSERT_TRUE(made) << made.error().message();
  auto conn = plain(dir / "acme.sqlite");
  EXPECT_EQ(*conn.query_optional_text("PRAGMA quick_check"), "ok");
  EXPECT_EQ(*conn.query_optional_text("SELECT name FROM company_info"), "Acme");
}

TEST(CreateCompany, OfTwoCreationsAtOnceOneWinsAndTheOtherLeavesItsFileAlone) {
  for (int round = 0; round < 8; ++round) {
    testing_support::TempDir dir;
    Result<companies::CompanyFile> first = invalid("not run"), second = invalid("not run");
    std::thread a([&] { first = companies::create(dir.path(), "Acme Ltd", 1, {"payroll"}); });
    std::thread b([&] { second = companies::create(dir.path(), "ACME, Ltd.", 1, {"payroll"}); });
    a.join();
    b.join();
    ASSERT_NE(first.has_value(), second.has_value()) << "round " << round;
    const auto& loser = first ? second : first;
    const auto& winner = first ? first : second;
    EXPECT_EQ(loser.error().message(), (first ? std::string("ACME, Ltd.") : std::string("Acme Ltd")) +
                                           " has already been set up on this computer.");
    auto conn = plain(dir / "acme-ltd.sqlite");
    EXPECT_EQ(*conn.query_optional_text("SELECT name FROM company_info"), winner->name);
    EXPECT_EQ(*conn.query_int64("SELECT enabled FROM company_modules WHERE key = 'payroll'"), 1);
  }
}
