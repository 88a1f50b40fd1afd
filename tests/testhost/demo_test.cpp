// The demo company through the built test host, in Halifax time with the clock fixed: opening
// it, resetting it, what a reset refuses, and builds cut short by a killed process.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "db/connection.hpp"
#include "json.hpp"
#include "support/table_rows.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {
namespace fs = std::filesystem;

Json err(const std::string& message) { return Json{{"err", message}}; }

struct HalifaxHost {
  testing_support::TempDir home;
  std::unique_ptr<testing_support::TestHost> host;

  explicit HalifaxHost(const std::string& utc = "2027-03-10 15:00:00") { start(utc); }
  // The host takes the time zone from the test's own, for as long as it starts.
  void start(const std::string& utc) {
    const char* before = std::getenv("TZ");
    std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TZ", "America/Halifax", 1);
    host = std::make_unique<testing_support::TestHost>(home.path());
    if (saved)
      ::setenv("TZ", saved->c_str(), 1);
    else
      ::unsetenv("TZ");
    EXPECT_EQ(host->post_to("/__clock", Json{{"now", utc}}.dump()).first, 200);
  }
  fs::path companies() const { return home / "data" / "ca.bexlor.accounting" / "companies"; }
  testing_support::TableRows rows_of(const std::string& file) const {
    auto conn = db::Connection::open(companies() / file, SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn) << file;
    return conn ? testing_support::all_rows(*conn) : testing_support::TableRows{};
  }
  Json post_entry(const std::string& memo) {
    auto accounts = host->ok("list_accounts", Json::object());
    std::int64_t cash = 0, sales = 0;
    for (auto& a : accounts) {
      if (a["number"] == "1000") cash = a["id"];
      if (a["number"] == "4000") sales = a["id"];
    }
    Json entry{{"date", "2027-03-09"},
               {"memo", memo},
               {"lines",
                {{{"accountId", cash}, {"description", ""}, {"debitCents", 1234}, {"creditCents", 0}},
                 {{"accountId", sales}, {"description", ""}, {"debitCents", 0}, {"creditCents", 1234}}}}};
    return host->ok("post_journal_entry", {{"entry", entry}});
  }
  std::size_t entries_with_memo(const std::string& memo) {
    auto list = host->ok("list_journal_entries", {{"from", "2000-01-01"}, {"to", "2099-12-31"}});
    std::size_t n = 0;
    for (auto& e : list) n += e["memo"] == memo;
    return n;
  }
};

TEST(DemoCompany, OpenDemoBuildsTheSampleShopOnAFreshFolder) {
  HalifaxHost h;
  auto info = h.host->ok("open_demo", Json::object());
  EXPECT_EQ(info["file"], "demo.sqlite");
  EXPECT_EQ(info["name"], "Harbourview Outfitters (Demo)");
  EXPECT_EQ(info["demo"], true);
  EXPECT_EQ(info["setupDone"], true);
  EXPECT_EQ(info["modules"], Json({"sales_tax", "purchases", "sales", "inventory", "payroll"}));
  EXPECT_EQ(h.host->ok("list_companies", Json::object()),
            Json::parse(R"x([{"file":"demo.sqlite","name":"Harbourview Outfitters (Demo)","accountantCopy":false}])x"));

  auto balance = h.host->ok("trial_balance", {{"asOf", "2027-03-10"}});
  EXPECT_EQ(balance["totalDebitCents"], balance["totalCreditCents"]);
  std::map<std::string, std::int64_t> net;
  for (auto& line : balance["lines"])
    net[line["number"].get<std::string>()] =
        line["debitCents"].get<std::int64_t>() - line["creditCents"].get<std::int64_t>();
  // Receivables: invoices 2 and 3; payables: bills h and i; the owner: bill g.
  EXPECT_EQ(net["1100"], 51300 + 153900);
  EXPECT_EQ(net["2000"], -(90060 + 180120));
  EXPECT_EQ(net["2500"], -10146);
  EXPECT_EQ(net["3000"], -2500000);
  // The first rent bill falls in the year before.
  EXPECT_EQ(net["6100"], 440000);

  auto entries = h.host->ok("list_journal_entries", {{"from", "2000-01-01"}, {"to", "2099-12-31"}});
  ASSERT_EQ(entries.size(), 45u);
  EXPECT_EQ(entries.back()["date"], "2027-03-10");
  EXPECT_EQ(entries.back()["memo"], "Payroll remittance for 2027-02");
  // In entry-id order, one letter per source: the investment, bills a, b and the rents each with
  // its payment, f and g paid by the owner, the reimbursement, bills h and i, 13 weekly sales,
  // 3 card fees, invoice 1, its payment, invoices 2 and 3, 6 pay runs and the remittance.
  std::map<std::int64_t, std::string> by_id;
  for (auto& e : entries) by_id[e["id"].get<std::int64_t>()] = e["source"].get<std::string>();
  const std::map<std::string, char> letter{{"manual", 'm'},       {"bill", 'b'},
                                           {"bill_payment", 'p'}, {"owner_reimbursement", 'o'},
                                           {"invoice", 'i'},      {"customer_payment", 'c'},
                                           {"payroll", 'r'},      {"payroll_remittance", 'R'}};
  std::string sources;
  for (auto& [id, source] : by_id) sources += letter.at(source);
  EXPECT_EQ(sources,
            "m"
            "bpbpbpbpbpbpbp"
            "obb" +
                std::string(16, 'm') + "icii" + std::string(6, 'r') + "R");
}

TEST(DemoCompany, AUsersEntrySurvivesReopeningAndIsGoneAfterAReset) {
  HalifaxHost h;
  h.host->ok("open_demo", Json::object());
  h.post_entry("Mine");
  h.host->ok("close_company", Json::object());
  EXPECT_EQ(h.host->ok("open_demo", Json::object())["demo"], true);
  EXPECT_EQ(h.entries_with_memo("Mine"), 1u);

  auto info = h.host->ok("reset_demo", Json::object());
  EXPECT_EQ(info["demo"], true);
  EXPECT_EQ(h.entries_with_memo("Mine"), 0u);
  auto weekly = h.host->ok("list_journal_entries", {{"from", "2000-01-01"}, {"to", "2099-12-31"}});
  std::string latest;
  for (auto& e : weekly)
    if (e["memo"] == "Weekly store sales (POS deposit)") latest = std::max(latest, e["date"].get<std::string>());
  EXPECT_EQ(latest, "2027-03-03");
  EXPECT_EQ(h.host->ok("current_company", Json::object())["file"], "demo.sqlite");
}

TEST(DemoCompany, ResetRefusesWithNoCompanyOrAnOrdinaryOneOpen) {
  HalifaxHost h;
  EXPECT_EQ(h.host->invoke("reset_demo", Json::object()), err("Only the demo company can be reset."));
  EXPECT_FALSE(fs::exists(h.companies() / "demo.sqlite"));

  // A company the user named Demo takes the demo's file name, with the flag 0.
  auto own = h.host->ok("create_company", {{"name", "Demo"}, {"fiscalYearStartMonth", 1}, {"modules", {"purchases"}}});
  ASSERT_EQ(own["file"], "demo.sqlite");
  h.host->ok("open_company", {{"file", "demo.sqlite"}});
  h.post_entry("Mine");
  auto before = h.rows_of("demo.sqlite");
  EXPECT_EQ(h.host->invoke("reset_demo", Json::object()), err("Only the demo company can be reset."));
  EXPECT_EQ(h.host->ok("current_company", Json::object())["name"], "Demo");
  EXPECT_EQ(h.rows_of("demo.sqlite"), before);
  // open_demo opens that file unchanged.
  EXPECT_EQ(h.host->ok("open_demo", Json::object())["demo"], false);
  EXPECT_EQ(h.rows_of("demo.sqlite"), before);
}

TEST(DemoCompany, ResetOfACopyOfTheDemoUnderAnotherNameDeletesNothing) {
  HalifaxHost h;
  h.host->ok("open_demo", Json::object());
  h.host->ok("close_company", Json::object());
  // A restored backup of the demo lands under its company's own name, with the flag set.
  fs::copy_file(h.companies() / "demo.sqlite", h.companies() / "harbourview-outfitters-demo.sqlite");
  fs::remove(h.companies() / "demo.sqlite");
  // The user's own company named Demo now has the demo's file name.
  h.host->ok("create_company", {{"name", "Demo"}, {"fiscalYearStartMonth", 1}, {"modules", {"purchases"}}});
  auto copy = h.host->ok("open_company", {{"file", "harbourview-outfitters-demo.sqlite"}});
  ASSERT_EQ(copy["demo"], true);
  auto own_before = h.rows_of("demo.sqlite");
  auto copy_before = h.rows_of("harbourview-outfitters-demo.sqlite");

  EXPECT_EQ(h.host->invoke("reset_demo", Json::object()), err("Only the demo company can be reset."));
  EXPECT_EQ(h.host->ok("current_company", Json::object())["file"], "harbourview-outfitters-demo.sqlite");
  EXPECT_EQ(h.rows_of("demo.sqlite"), own_before);
  EXPECT_EQ(h.rows_of("harbourview-outfitters-demo.sqlite"), copy_before);
}

TEST(DemoCompany, ABuildCutShortByAKilledProcessLeavesNoDemoOrAWholeOne) {
  HalifaxHost h;
  // Kills land anywhere from before the build starts to after it is done.
  auto started = std::chrono::steady_clock::now();
  h.host->ok("open_demo", Json::object());
  auto build_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  h.host->ok("close_company", Json::object());
  fs::remove(h.companies() / "demo.sqlite");
  std::mt19937 random(20270310);
  std::uniform_int_distribution<int> delay_ms(0, static_cast<int>(build_ms.count() * 3 / 2));
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) h.start("2027-03-10 15:00:00");
    bool reset = round % 2 == 1;
    if (reset) h.host->ok("open_demo", Json::object());
    int port = h.host->port();
    std::thread call([port, reset] {
      httplib::Client client("127.0.0.1", port);
      client.Post("/__invoke", Json{{"cmd", reset ? "reset_demo" : "open_demo"}, {"args", Json::object()}}.dump(),
                  "application/json");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    h.host->kill_now();
    call.join();

    for (auto& entry : fs::directory_iterator(h.companies())) {
      std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.ends_with(".sqlite") && name != "demo.sqlite") << name;
    }
    if (fs::exists(h.companies() / "demo.sqlite")) {
      auto conn = db::Connection::open(h.companies() / "demo.sqlite", SQLITE_OPEN_READONLY);
      ASSERT_TRUE(conn);
      EXPECT_EQ(conn->query_int64("SELECT is_demo FROM company_info").value_or(-1), 1);
      EXPECT_EQ(conn->query_int64("SELECT count(*) FROM journal_entries").value_or(-1), 45);
    }
    if (round % 2 == 0) {
      // Empty the folder now and then, so builds from nothing are cut short as well.
      std::error_code ec;
      fs::remove(h.companies() / "demo.sqlite", ec);
    }
  }
  h.start("2027-03-10 15:00:00");
  EXPECT_EQ(h.host->ok("open_demo", Json::object())["demo"], true);
  EXPECT_EQ(h.entries_with_memo("Weekly store sales (POS deposit)"), 13u);
}

}  // namespace
