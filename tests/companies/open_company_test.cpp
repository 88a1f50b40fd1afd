/*
 * Drives opening, describing, locking and closing company files through the command table of a
 * Host, so the answers are checked as the JSON a caller gets. Files are made with Host::create or
 * written directly through plain, in an inner block so that the raw connection closes before a
 * command opens the same file. Which company is open is state kept in the Host between calls, so
 * the order of calls matters: current_company shows what the earlier ones left behind.
 */
#include "companies/host.hpp"

using namespace company_tests;

// The expected keys are not in alphabetical order, so this passes only while Json keeps the order
// of insertion. A Json type that sorts its keys would break it.
TEST(OpenCompany, NewCompanyIsDescribedWithEveryKeyInOrder) {
  Host host;
  EXPECT_EQ(host.ok("current_company"), nullptr);
  auto file = host.create("Maple Bakery", {"payroll", "sales", "purchases"});
  auto info = host.ok("open_company", {{"file", file}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"file",
                                            "name",
                                            "legalName",
                                            "businessNumber",
                                            "gstHstNumber",
                                            "payrollNumber",
                                            "provincialRegistryId",
                                            "addressLine1",
                                            "addressLine2",
                                            "city",
                                            "province",
                                            "postalCode",
                                            "phone",
                                            "email",
                                            "website",
                                            "fiscalYearStartMonth",
                                            "businessStructure",
                                            "modules",
                                            "demo",
                                            "lockedThrough",
                                            "setupDone",
                                            "accountantCopy"}));
  EXPECT_EQ(info["file"], "maple-bakery.sqlite");
  EXPECT_EQ(info["name"], "Maple Bakery");
  // Details not given to create_company come back as null, not as empty text or a missing key.
  EXPECT_EQ(info["legalName"], nullptr);
  EXPECT_EQ(info["businessStructure"], nullptr);
  EXPECT_EQ(info["fiscalYearStartMonth"], 1);
  EXPECT_EQ(info["modules"], Json({"purchases", "sales", "payroll"}));  // the module table's order
  EXPECT_EQ(info["demo"], false);
  EXPECT_EQ(info["lockedThrough"], nullptr);
  EXPECT_EQ(info["setupDone"], false);
  EXPECT_EQ(info["accountantCopy"], nullptr);
  // Both commands must give the same description, so a caller can use either one.
  EXPECT_EQ(host.ok("current_company"), info);
}

TEST(OpenCompany, ReplacesTheOpenCompanyAndAFailureLeavesItOpen) {
  Host host;
  auto first = host.create("First");
  auto second = host.create("Second");
  host.ok("open_company", {{"file", first}});
  host.ok("open_company", {{"file", second}});
  EXPECT_EQ(host.ok("current_company")["file"], "second.sqlite");

  EXPECT_EQ(host.error("open_company", {{"file", "../second.sqlite"}}), "Invalid company file name.");
  EXPECT_EQ(host.error("open_company", {{"file", "gone.sqlite"}}), "Company file gone.sqlite was not found.");
  {
    // A file from a newer program is refused by the migration step.
    auto conn = plain(host.companies() / first);
    // Version 32 is one above the 31 given to the next file, and it alone brings the newer-program
    // message.
    ASSERT_TRUE(conn.exec("PRAGMA user_version = 32"));
  }
  EXPECT_EQ(host.error("open_company", {{"file", first}}),
            "This company file was created by a newer version of Bexlor Accounting. Please update the program.");
  {
    auto conn = plain(host.companies() / "empty.sqlite");
    // The version raises no objection here, but the table has only an id column, so the details of
    // the company cannot be read. The test asks just for some message, not for its wording.
    ASSERT_TRUE(conn.exec("PRAGMA user_version = 31; CREATE TABLE company_info (id INTEGER PRIMARY KEY)"));
  }
  EXPECT_NE(host.error("open_company", {{"file", "empty.sqlite"}}), "");
  // One check after the four refusals covers them together: a bad name, a missing file, a newer
  // version and a broken table all leave the second company open.
  EXPECT_EQ(host.ok("current_company")["file"], "second.sqlite");
  EXPECT_EQ(host.ok("close_company"), nullptr);
  EXPECT_EQ(host.ok("current_company"), nullptr);
}

TEST(OpenCompany, DescriptionFollowsChangesAndReadsTheDemoFlag) {
  Host host;
  auto file = host.create("Demo Books");
  {
    auto conn = plain(host.companies() / file);
    // The flag is written to the file itself before the company is opened, so the description has
    // to read it from there.
    ASSERT_TRUE(conn.exec("UPDATE company_info SET is_demo = 1"));
  }
  EXPECT_EQ(host.ok("open_company", {{"file", file}})["demo"], true);
  // The answer is the date without its blanks, the same text current_company gives below.
  EXPECT_EQ(host.ok("set_locked_through", {{"date", " 2026-01-31 "}}), "2026-01-31");
  EXPECT_EQ(host.ok("finish_setup"), nullptr);
  // A description kept from open_company would still lack the date and the finished setup.
  auto info = host.ok("current_company");
  EXPECT_EQ(info["lockedThrough"], "2026-01-31");
  EXPECT_EQ(info["setupDone"], true);
}

TEST(SetLockedThrough, TrimsChecksAndUnlocks) {
  Host host;
  EXPECT_EQ(host.error("set_locked_through", {{"date", "2026-01-31"}}), "No company is open");
  host.ok("open_company", {{"file", host.create("Acme")}});
  EXPECT_EQ(host.ok("set_locked_through", {{"date", "2026-03-31"}}), "2026-03-31");
  // 2026-02-30 has the right shape but is no day of the calendar, and 2026-3-31 lacks the zero of
  // its month. SQLite's own date functions take "now" as a date, so leaving the check to them
  // alone would let it through.
  for (std::string bad : {"2026-02-30", "2026-3-31", "2026/03/31", "now", "2026-03-31x"})
    EXPECT_EQ(host.error("set_locked_through", {{"date", bad}}), "Enter a valid date (YYYY-MM-DD).") << bad;
  EXPECT_EQ(host.ok("current_company")["lockedThrough"], "2026-03-31");
  EXPECT_EQ(host.ok("set_locked_through", {{"date", "2025-12-31"}}), "2025-12-31");  // earlier is fine
  EXPECT_EQ(host.ok("set_locked_through", {{"date", "   "}}), nullptr);
  // Sets a lock again, so that the null in the next call has one to clear. Blank text, null and a
  // missing argument all mean unlocked.
  EXPECT_EQ(host.ok("set_locked_through", {{"date", "2026-01-01"}}), "2026-01-01");
  EXPECT_EQ(host.ok("set_locked_through", {{"date", nullptr}}), nullptr);
  EXPECT_EQ(host.ok("set_locked_through"), nullptr);
  EXPECT_EQ(host.ok("current_company")["lockedThrough"], nullptr);
}
