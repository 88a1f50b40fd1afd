// The fixture books built and reported on through the built test host, as the pages do it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

// bexlor-testhost sits in the build folder, one level above this test program.
using Host = testing_support::TestHost;

Json line(std::int64_t account, std::int64_t debit, std::int64_t credit) {
  return {{"accountId", account}, {"debitCents", debit}, {"creditCents", credit}};
}

}  // namespace

TEST(ReportsThroughTheTestHost, FixtureBooksGiveTheHandWorkedFigures) {
  // Declared before the host so that it is destroyed after it: the folder outlives the object that
  // works in it.
  testing_support::TempDir home;
  Host host(home.path());
  ASSERT_GT(host.port(), 0);

  // A fiscal year starting in April puts the 2024-25 entries in prior years' earnings and the
  // 2025-26 ones in current earnings on the balance sheet below.
  Json made =
      host.ok("create_company", {{"name", "Host Fixture"}, {"fiscalYearStartMonth", 4}, {"modules", Json::array()}});
  ASSERT_TRUE(made.is_object());
  ASSERT_TRUE(host.ok("open_company", {{"file", made["file"]}}).is_object());
  // This account and 4500 are created without a GIFI code, and they account for the two unmapped
  // entries expected from the GIFI report.
  host.ok("create_account",
          {{"account", {{"number", "1400"}, {"name", "Employee Advance"}, {"type", "asset"}, {"gifiCode", nullptr}}}});
  host.ok(
      "create_account",
      {{"account", {{"number", "4500"}, {"name", "Consulting Income"}, {"type", "revenue"}, {"gifiCode", nullptr}}}});
  // Entries need account ids, while the figures are worked out by account number. Indexing a
  // number that isn't in the map adds it with id 0 instead of failing, so a mistyped number shows
  // up only in the host's answer.
  std::map<std::string, std::int64_t> id;
  for (const auto& account : host.ok("list_accounts", Json::object())) id[account["number"]] = account["id"];

  auto post = [&](const char* date, const char* memo, Json lines) {
    return host.ok("post_journal_entry", {{"entry", {{"date", date}, {"memo", memo}, {"lines", std::move(lines)}}}});
  };
  post("2024-04-01", "Opening balances", {line(id["1010"], 100000, 0), line(id["3900"], 0, 100000)});
  post("2024-06-01", "Owner investment", {line(id["1010"], 1000000, 0), line(id["3000"], 0, 1000000)});
  post("2024-09-15", "Cash sales", {line(id["1010"], 200000, 0), line(id["4000"], 0, 200000)});
  post("2024-10-01", "Stock purchase", {line(id["5000"], 80000, 0), line(id["1010"], 0, 80000)});
  // The count moves unsold stock out of cost: 30000 goes onto 1200 against 5100. A year later 5000
  // goes back, leaving 25000 on hand.
  post("2025-03-31", "Year-end count", {line(id["1200"], 30000, 0), line(id["5100"], 0, 30000)});
  post("2025-05-10", "Invoice 1",
       {line(id["1100"], 115000, 0), line(id["4000"], 0, 100000), line(id["2100"], 0, 15000)});
  post("2025-06-01", "Client lunch", {line(id["6270"], 10101, 0), line(id["1010"], 0, 10101)});
  post("2025-06-15", "Consulting", {line(id["1010"], 25000, 0), line(id["4500"], 0, 25000)});
  post("2025-07-01", "Supplier bill",
       {line(id["5000"], 40000, 0), line(id["2110"], 6000, 0), line(id["2000"], 0, 46000)});
  // Clears both tax accounts: 15000 collected less 6000 paid leaves 9000 owing on 2120.
  post("2025-07-31", "GST/HST return",
       {line(id["2100"], 15000, 0), line(id["2110"], 0, 6000), line(id["2120"], 0, 9000)});
  Json rent = post("2025-08-01", "Rent August", {line(id["6100"], 50000, 0), line(id["1010"], 0, 50000)});
  // The result of posting is the entry's id. Voiding keeps the entry and adds a reversal, so rent
  // nets to zero but both rows stay in the ledger.
  host.ok("void_journal_entry", {{"id", rent}});
  post("2025-09-01", "Amortization", {line(id["6220"], 12000, 0), line(id["1510"], 0, 12000)});
  post("2025-10-01", "Owner draw", {line(id["3200"], 70000, 0), line(id["1010"], 0, 70000)});
  post("2025-11-01", "Employee advance", {line(id["1400"], 20000, 0), line(id["1010"], 0, 20000)});
  post("2025-12-01", "Bank fees and supplies",
       {line(id["6150"], 1500, 0), line(id["6900"], 3000, 0), line(id["1010"], 0, 4500)});
  post("2026-03-31", "Year-end count", {line(id["5100"], 5000, 0), line(id["1200"], 0, 5000)});
  // Dated after the year end, so it must not reach any figure below; a report that ignored its end
  // date would be out by 9900.
  post("2026-04-05", "Cash sales", {line(id["1010"], 9900, 0), line(id["4000"], 0, 9900)});

  const Json year = {{"from", "2025-04-01"}, {"to", "2026-03-31"}};
  Json sheet = host.ok("balance_sheet", {{"asOf", "2026-03-31"}});
  // Bank 1140399, receivable 115000, inventory 25000 and advance 20000, less 12000 of
  // amortization.
  EXPECT_EQ(sheet["assets"]["totalCents"], 1288399);
  EXPECT_EQ(sheet["priorYearsEarningsCents"], 150000);
  EXPECT_EQ(sheet["currentEarningsCents"], 53399);
  EXPECT_EQ(sheet["totalLiabilitiesAndEquityCents"], 1288399);

  Json pl = host.ok("profit_and_loss", year);
  // Sales of 125000, less purchases of 40000 and the 5000 drop in inventory.
  EXPECT_EQ(pl["grossProfitCents"], 80000);
  EXPECT_EQ(pl["netIncomeCents"], 53399);

  Json tb = host.ok("trial_balance", {{"asOf", "2026-03-31"}});
  // Entries up to this date touch 21 accounts; 2100, 2110 and 6100 net to zero and drop out. The
  // totals hold only if income and expense accounts restart in April, with the 150000 earned
  // before that on the credit side.
  EXPECT_EQ(tb["lines"].size(), 18u);
  EXPECT_EQ(tb["totalDebitCents"], 1442000);
  EXPECT_EQ(tb["totalCreditCents"], 1442000);

  Json ledger = host.ok("general_ledger", {{"from", "2025-04-01"}, {"to", "2025-08-31"}, {"accountId", id["1010"]}});
  // The year before left 100000 + 1000000 + 200000 - 80000 in the bank. Lunch takes 10101 and
  // consulting adds 25000, while the rent and its void cancel out, giving 1234899.
  EXPECT_EQ(ledger[0]["openingCents"], 1220000);
  EXPECT_EQ(ledger[0]["lines"].size(), 4u);
  EXPECT_EQ(ledger[0]["lines"][3]["source"], "manual_void");
  EXPECT_EQ(ledger[0]["closingCents"], 1234899);

  Json gifi = host.ok("gifi_report", year);
  // One map for all three sections: a code that appeared in two of them would keep the later
  // amount.
  std::map<std::string, std::int64_t> gifi_lines;
  for (const auto& part : {"incomeStatement", "retainedEarnings", "balanceSheet"})
    for (const auto& l : gifi[part]) gifi_lines[l["code"]] = l["amountCents"];
  EXPECT_EQ(gifi_lines["8518"], 45000);
  // The 25000 of unmapped income is missing here, 53399 - 25000 = 28399, but 3849 still counts it:
  // 250000 + 53399 - 70000 = 233399.
  EXPECT_EQ(gifi_lines["9999"], 28399);
  EXPECT_EQ(gifi_lines["3660"], 250000);
  EXPECT_EQ(gifi_lines["3849"], 233399);
  EXPECT_EQ(gifi_lines["3640"], 1288399);
  EXPECT_EQ(gifi["unmapped"].size(), 2u);

  Json t2125 = host.ok("t2125_report", year);
  std::map<std::string, std::int64_t> t2125_lines;
  for (const auto& part : {"income", "costOfGoodsSold", "expenses", "equity"})
    for (const auto& l : t2125[part]) t2125_lines[l["code"]] = l["amountCents"];
  EXPECT_EQ(t2125_lines["8523"], 5050);
  EXPECT_EQ(t2125_lines["9270"], 3000);
  EXPECT_EQ(t2125_lines["9368"], 9550);
  EXPECT_EQ(t2125_lines["9369"], 45450);
  EXPECT_EQ(t2125_lines["9932"], 70000);
  EXPECT_EQ(t2125["mealsSpentCents"], 10101);

  auto csv = home / "Trial balance.csv";
  EXPECT_EQ(host.ok("save_csv", {{"path", csv.string()}, {"contents", "a,b\r\n"}}), nullptr);
  // The saved file starts with the UTF-8 byte order mark, which the caller didn't send. The
  // literal is split because "a" is a hex digit and would otherwise be read as part of the \xBF
  // escape.
  EXPECT_EQ(testing_support::read_file(csv),
            "\xEF\xBB\xBF"
            "a,b\r\n");
}
