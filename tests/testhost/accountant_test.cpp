// The round trip with an accountant through the built test host, as the two screens make it:
// the client's package, the accountant's copy and export, and the client bringing it in.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/sqlite.hpp"
#include "json.hpp"
#include "support/table_rows.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

Json err(const std::string& message) { return Json{{"err", message}}; }

struct Accountancy {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};
  std::string client_file;
  std::map<std::string, std::int64_t> accounts;

  fs::path companies() const { return home.path() / "data" / "ca.bexlor.accounting" / "companies"; }
  fs::path file(const std::string& name) const { return home.path() / name; }

  Json entry(const std::string& date, const std::string& memo, std::int64_t cents, const std::string& debit = "6100",
             const std::string& credit = "1010") {
    return {{"date", date},
            {"memo", memo},
            {"lines",
             {{{"accountId", accounts[debit]}, {"debitCents", cents}, {"description", "Adjusted"}},
              {{"accountId", accounts[credit]}, {"creditCents", cents}}}}};
  }
  std::int64_t post(const std::string& date, const std::string& memo, std::int64_t cents,
                    const std::string& debit = "6100") {
    return host.ok("post_journal_entry", {{"entry", entry(date, memo, cents, debit)}});
  }
  void read_accounts() {
    accounts.clear();
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
  }
  // Every row of a company file, read beside the host.
  testing_support::TableRows rows(const std::string& name) const {
    auto conn = db::Connection::open(companies() / name, SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn);
    return conn ? testing_support::all_rows(*conn) : testing_support::TableRows{};
  }
  void change(const std::string& name, const std::string& sql) const {
    auto conn = db::Connection::open(companies() / name, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec(sql)) << sql;
  }
};

}  // namespace

TEST(TestHostAccountant, ChangesMakeTheRoundTripOnceAndProblemsKeepThemOut) {
  Accountancy a;
  auto& host = a.host;
  // The client's books, sent.
  a.client_file = host.ok(
      "create_company", {{"name", "Maple & Co. Ltd"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}})["file"];
  host.ok("open_company", {{"file", a.client_file}});
  a.read_accounts();
  a.post("2026-01-15", "January rent", 150000);
  host.ok("make_accountant_package", {{"path", a.file("books.zip").string()}});

  // The accountant's copy: a profile, an account, two entries, one changed and one voided.
  host.ok("set_accountant_profile", {{"profile", {{"name", "Pat"}, {"firm", "Ledger & Co"}}}});
  auto copy_file = host.ok("open_accountant_package", {{"path", a.file("books.zip").string()}})["file"];
  host.ok("open_company", {{"file", copy_file}});
  host.ok("create_account", {{"account", {{"number", "6999"}, {"name", "Year-end adjustments"}, {"type", "expense"}}}});
  a.read_accounts();
  auto kept = a.post("2026-03-31", "Accrued rent", 25000, "6999");
  auto voided = a.post("2026-03-31", "Mistake", 100);
  host.ok("update_journal_entry",
          {{"id", kept}, {"entry", a.entry("2026-03-31", "Accrued rent, revised", 30000, "6999")}});
  host.ok("void_journal_entry", {{"id", voided}});
  auto changes = a.file("Changes.bexlorchanges");
  EXPECT_EQ(host.ok("export_accountant_changes", {{"path", changes.string()}}), 1);
  EXPECT_EQ(host.invoke("update_journal_entry", {{"id", kept}, {"entry", a.entry("2026-03-31", "Again", 1, "6999")}}),
            err("You've already sent this entry to your client, so it can't be changed. Add a correcting entry "
                "instead."));
  EXPECT_EQ(host.ok("current_company", Json::object())["accountantCopy"]["unsentEntries"], 0);

  // The client previews: nothing changes. Then brings it in, once.
  host.ok("open_company", {{"file", a.client_file}});
  auto before = a.rows(a.client_file);
  auto preview = host.ok("preview_accountant_changes", {{"path", changes.string()}});
  EXPECT_EQ(a.rows(a.client_file), before);
  EXPECT_EQ(preview["from"], "Pat (Ledger & Co)");
  EXPECT_EQ(preview["accounts"][0]["status"], "new");
  ASSERT_EQ(preview["entries"].size(), 1u);
  EXPECT_EQ(preview["entries"][0]["memo"], "Accrued rent, revised");
  EXPECT_EQ(preview["entries"][0]["status"], "new");
  EXPECT_EQ(preview["newEntries"], 1);
  EXPECT_EQ(preview["newAccounts"], 1);
  EXPECT_EQ(preview["canApply"], true);
  EXPECT_EQ(host.ok("apply_accountant_changes", {{"path", changes.string()}}), 1);
  EXPECT_EQ(host.ok("apply_accountant_changes", {{"path", changes.string()}}), 0);
  auto history = host.ok("accountant_import_history", Json::object());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["from"], "Pat (Ledger & Co)");
  EXPECT_EQ(history[0]["entries"], 1);
  auto listed = host.ok("list_journal_entries", {{"from", "2026-03-31"}, {"to", "2026-03-31"}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["lines"][0]["accountNumber"], "6999");
  EXPECT_EQ(listed[0]["lines"][0]["debitCents"], 30000);

  // Another client's books id is refused.
  Json doc = Json::parse(read_file(changes));
  Json other = doc;
  other["booksId"] = "00000000000000000000000000000000";
  write_file(a.file("other.bexlorchanges"), other.dump(2));
  EXPECT_EQ(host.invoke("preview_accountant_changes", {{"path", a.file("other.bexlorchanges").string()}}),
            err("These changes are for Maple & Co. Ltd's books, from a copy sent from another company or computer. "
                "They can only go into the books they were sent from."));

  // Problems: a number of another type, a missing account, a date inside the locked period.
  host.ok("set_locked_through", {{"date", "2026-01-31"}});
  Json bad = doc;
  bad["accounts"] = {{{"number", "1010"}, {"name", "Cheques"}, {"type", "expense"}, {"gifiCode", nullptr}}};
  Json missing = doc["entries"][0];
  missing["uid"] = doc["copyId"].get<std::string>() + "-90";
  missing["lines"][0]["accountNumber"] = "8888";
  Json locked = doc["entries"][0];
  locked["uid"] = doc["copyId"].get<std::string>() + "-91";
  locked["date"] = "2026-01-31";
  bad["entries"] = {missing, locked};
  write_file(a.file("bad.bexlorchanges"), bad.dump(2));
  before = a.rows(a.client_file);
  preview = host.ok("preview_accountant_changes", {{"path", a.file("bad.bexlorchanges").string()}});
  EXPECT_EQ(preview["canApply"], false);
  EXPECT_EQ(preview["accounts"][0]["status"], "problem");
  EXPECT_EQ(preview["entries"][0]["problem"], "Account 8888 (Year-end adjustments) isn't in your books.");
  EXPECT_EQ(preview["entries"][1]["problem"],
            "The books are locked through 2026-01-31, so nothing dated 2026-01-31 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(host.invoke("apply_accountant_changes", {{"path", a.file("bad.bexlorchanges").string()}}),
            err("Some of these changes can't be brought in yet. Sort out the ones marked, then try again."));
  EXPECT_EQ(a.rows(a.client_file), before);

  // Back in the copy, an export whose marking fails leaves the earlier file as it was.
  host.ok("open_company", {{"file", copy_file}});
  a.post("2026-04-01", "April accrual", 5000, "6999");
  const std::string earlier = read_file(changes);
  a.change(copy_file,
           "CREATE TRIGGER full_disk BEFORE INSERT ON accountant_sent BEGIN "
           "SELECT RAISE(ABORT, 'database or disk is full'); END");
  EXPECT_EQ(host.invoke("export_accountant_changes", {{"path", changes.string()}}), err("database or disk is full"));
  EXPECT_EQ(read_file(changes), earlier);
  auto own = host.ok("accountant_changes", Json::object());
  ASSERT_EQ(own["entries"].size(), 2u);
  EXPECT_EQ(own["entries"][1]["sent"], false);
  a.change(copy_file, "DROP TRIGGER full_disk");
  EXPECT_EQ(host.ok("export_accountant_changes", {{"path", changes.string()}}), 2);
}
