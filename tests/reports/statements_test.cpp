#include <gtest/gtest.h>

#include "fixture.hpp"
#include "reports/fiscal.hpp"

using namespace reports_tests;

namespace {

Amounts section(const Json& s) { return amounts(s.at("lines")); }

}  // namespace

TEST(FiscalYearStart, FirstDayOfTheYearHoldingTheDate) {
  struct Case {
    const char* date;
    unsigned month;
    const char* start;
  };
  for (const auto& c : std::vector<Case>{{"2026-03-15", 4, "2025-04-01"},
                                         {"2026-04-01", 4, "2026-04-01"},
                                         {"2026-12-31", 1, "2026-01-01"},
                                         {"2026-01-31", 2, "2025-02-01"},
                                         {"2026-11-30", 12, "2025-12-01"},
                                         {"2026-03-31", 4, "2025-04-01"}})
    EXPECT_EQ(reports::fiscal_year_start(c.date, c.month), c.start) << c.date << " " << c.month;
}

TEST(BalanceSheet, FixtureFiguresWithEarningsSplitAtTheFiscalYear) {
  FixtureBooks books;
  Json sheet = books.call("balance_sheet", {{"asOf", "2026-03-31"}});
  ASSERT_TRUE(sheet.is_object()) << sheet;
  EXPECT_EQ(sheet["asOf"], "2026-03-31");
  EXPECT_EQ(sheet["fiscalYearStart"], "2025-04-01");
  // 1010: 1,000 + 10,000 + 2,000 - 800 - 101.01 + 250 - 500 + 500 - 700 - 200 - 45 = 11,403.99;
  // the April 2026 sale is after the date. 2100 and 2110 net to zero after the filing entry.
  EXPECT_EQ(section(sheet["assets"]),
            (Amounts{{"1010", 1140399}, {"1100", 115000}, {"1200", 25000}, {"1400", 20000}, {"1510", -12000}}));
  EXPECT_EQ(sheet["assets"]["totalCents"], 1288399);
  EXPECT_EQ(section(sheet["liabilities"]), (Amounts{{"2000", 46000}, {"2120", 9000}}));
  EXPECT_EQ(sheet["liabilities"]["totalCents"], 55000);
  EXPECT_EQ(section(sheet["equity"]), (Amounts{{"3000", 1000000}, {"3200", -70000}, {"3900", 100000}}));
  EXPECT_EQ(sheet["equity"]["totalCents"], 1030000);
  // Earlier year: 2,000 sales - 800 purchases + 300 inventory adjustment.
  EXPECT_EQ(sheet["priorYearsEarningsCents"], 150000);
  // This year: 1,250 revenue - 450 cost - (15 + 120 + 101.01 + 30) expenses; the voided rent is gone.
  EXPECT_EQ(sheet["currentEarningsCents"], 53399);
  EXPECT_EQ(sheet["totalEquityCents"], 1233399);
  EXPECT_EQ(sheet["totalLiabilitiesAndEquityCents"], 1288399);

  // On the fiscal-year start that day is current; the day before is the earlier year.
  Json at_start = books.call("balance_sheet", {{"asOf", "2025-04-01"}});
  EXPECT_EQ(at_start["fiscalYearStart"], "2025-04-01");
  EXPECT_EQ(at_start["priorYearsEarningsCents"], 150000);
  EXPECT_EQ(at_start["currentEarningsCents"], 0);
  Json before_books = books.call("balance_sheet", {{"asOf", "2024-03-31"}});
  EXPECT_TRUE(before_books["assets"]["lines"].empty());
  EXPECT_EQ(before_books["totalLiabilitiesAndEquityCents"], 0);
}

TEST(ProfitAndLoss, FixturePeriodAndItsEdges) {
  FixtureBooks books;
  Json pl = books.call("profit_and_loss", {{"from", "2025-04-01"}, {"to", "2026-03-31"}});
  ASSERT_TRUE(pl.is_object()) << pl;
  EXPECT_EQ(section(pl["revenue"]), (Amounts{{"4000", 100000}, {"4500", 25000}}));
  EXPECT_EQ(section(pl["costOfSales"]), (Amounts{{"5000", 40000}, {"5100", 5000}}));
  EXPECT_EQ(pl["grossProfitCents"], 80000);
  // 6100 Rent was posted and voided: it nets to zero and is not listed.
  EXPECT_EQ(section(pl["expenses"]), (Amounts{{"6150", 1500}, {"6220", 12000}, {"6270", 10101}, {"6900", 3000}}));
  EXPECT_EQ(pl["expenses"]["totalCents"], 26601);
  EXPECT_EQ(pl["netIncomeCents"], 53399);

  // Both ends count; a one-day period covers that day.
  Json one_day = books.call("profit_and_loss", {{"from", "2025-03-31"}, {"to", "2025-03-31"}});
  EXPECT_EQ(section(one_day["costOfSales"]), (Amounts{{"5100", -30000}}));
  EXPECT_EQ(one_day["netIncomeCents"], 30000);

  EXPECT_EQ(books.failure("profit_and_loss", {{"from", "2026-02-30"}, {"to", "2026-03-31"}}),
            "Enter valid dates (YYYY-MM-DD).");
  EXPECT_EQ(books.failure("profit_and_loss", {{"from", "2026-06-01"}, {"to", "2026-05-31"}}),
            "The start date must be on or before the end date.");
  EXPECT_EQ(books.failure("balance_sheet", {{"asOf", "2026-6-30"}}), "Enter a valid date (YYYY-MM-DD).");
}

TEST(TrialBalance, CurrentYearIncomeAccountsAndEarlierEarningsOnTheCreditSide) {
  FixtureBooks books;
  Json tb = books.call("trial_balance", {{"asOf", "2026-03-31"}});
  ASSERT_TRUE(tb.is_object()) << tb;
  EXPECT_EQ(tb["fiscalYearStart"], "2025-04-01");
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> lines;
  for (const auto& line : tb["lines"]) lines.emplace_back(line["number"], line["debitCents"], line["creditCents"]);
  // 4000 shows only this year's 1,000.00: the earlier 2,000.00 is in the earlier earnings.
  EXPECT_EQ(lines, (std::vector<std::tuple<std::string, std::int64_t, std::int64_t>>{{"1010", 1140399, 0},
                                                                                     {"1100", 115000, 0},
                                                                                     {"1200", 25000, 0},
                                                                                     {"1400", 20000, 0},
                                                                                     {"1510", 0, 12000},
                                                                                     {"2000", 0, 46000},
                                                                                     {"2120", 0, 9000},
                                                                                     {"3000", 0, 1000000},
                                                                                     {"3200", 70000, 0},
                                                                                     {"3900", 0, 100000},
                                                                                     {"4000", 0, 100000},
                                                                                     {"4500", 0, 25000},
                                                                                     {"5000", 40000, 0},
                                                                                     {"5100", 5000, 0},
                                                                                     {"6150", 1500, 0},
                                                                                     {"6220", 12000, 0},
                                                                                     {"6270", 10101, 0},
                                                                                     {"6900", 3000, 0}}));
  EXPECT_EQ(tb["lines"][0]["gifiCode"], "1002");
  EXPECT_EQ(tb["lines"][3]["gifiCode"], nullptr);
  EXPECT_EQ(tb["lines"][0]["type"], "asset");
  EXPECT_EQ(tb["priorYearsEarningsCents"], 150000);
  EXPECT_EQ(tb["totalDebitCents"], 1442000);
  EXPECT_EQ(tb["totalCreditCents"], 1442000);

  // In the next fiscal year both earlier years are earnings and only April's sale is income.
  Json next = books.call("trial_balance", {{"asOf", "2026-04-05"}});
  EXPECT_EQ(next["priorYearsEarningsCents"], 150000 + 53399);
  bool found_sales = false;
  for (const auto& line : next["lines"]) {
    EXPECT_NE(line["type"], "expense") << line;
    if (line["number"] == "4000") {
      found_sales = true;
      EXPECT_EQ(line["creditCents"], 9900);
    }
  }
  EXPECT_TRUE(found_sales);
  EXPECT_EQ(next["totalDebitCents"], next["totalCreditCents"]);
}

TEST(TrialBalance, EarlierLossGoesOnTheDebitSide) {
  Company books(1);
  books.post("2025-06-01", "Rent", {dr(books.account("6100"), 100000), cr(books.account("1010"), 100000)});
  Json tb = books.call("trial_balance", {{"asOf", "2026-01-15"}});
  EXPECT_EQ(tb["priorYearsEarningsCents"], -100000);
  EXPECT_EQ(tb["lines"].size(), 1u);  // only 1010; the expense belongs to 2025
  EXPECT_EQ(tb["totalDebitCents"], 100000);
  EXPECT_EQ(tb["totalCreditCents"], 100000);
}

TEST(GeneralLedger, OpeningRunningAndClosingBalances) {
  FixtureBooks books;
  // Chequing: the opening carries everything before `from`; the voided rent and its reversal
  // stand on the same day and bring the running balance back.
  Json cash = books.call("general_ledger",
                         {{"from", "2025-04-01"}, {"to", "2025-08-31"}, {"accountId", books.account("1010")}});
  ASSERT_EQ(cash.size(), 1u) << cash;
  EXPECT_EQ(cash[0]["openingCents"], 1220000);
  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t, std::int64_t>> lines;
  for (const auto& l : cash[0]["lines"])
    lines.emplace_back(l["date"], l["source"], l["debitCents"], l["creditCents"], l["balanceCents"]);
  EXPECT_EQ(lines, (std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t, std::int64_t>>{
                       {"2025-06-01", "manual", 0, 10101, 1209899},
                       {"2025-06-15", "manual", 25000, 0, 1234899},
                       {"2025-08-01", "manual", 0, 50000, 1184899},
                       {"2025-08-01", "manual_void", 50000, 0, 1234899}}));
  EXPECT_EQ(cash[0]["lines"][3]["memo"], "Void: Rent August");
  EXPECT_EQ(cash[0]["lines"][3]["entryId"], books.rent_void);
  EXPECT_EQ(cash[0]["closingCents"], 1234899);

  // Sales from the middle of a fiscal year opens with that year's earlier sales (credit negative).
  Json sales = books.call("general_ledger",
                          {{"from", "2025-01-01"}, {"to", "2025-06-30"}, {"accountId", books.account("4000")}});
  EXPECT_EQ(sales[0]["openingCents"], -200000);
  EXPECT_EQ(sales[0]["lines"][0]["balanceCents"], -300000);
  EXPECT_EQ(sales[0]["closingCents"], -300000);

  // A range across a fiscal-year start: the running balance carries on without restarting.
  Json across = books.call("general_ledger",
                           {{"from", "2026-03-01"}, {"to", "2026-04-30"}, {"accountId", books.account("4000")}});
  EXPECT_EQ(across[0]["openingCents"], -100000);
  EXPECT_EQ(across[0]["lines"][0]["balanceCents"], -109900);
  EXPECT_EQ(across[0]["closingCents"], -109900);

  // All accounts in a quiet month: only balance-sheet accounts with a balance brought forward;
  // income accounts open at zero in a new fiscal year and so are left out.
  Json quiet = books.call("general_ledger", {{"from", "2025-04-01"}, {"to", "2025-04-30"}, {"accountId", nullptr}});
  std::vector<std::pair<std::string, std::int64_t>> openings;
  for (const auto& account : quiet) {
    openings.emplace_back(account["number"], account["openingCents"]);
    EXPECT_EQ(account["closingCents"], account["openingCents"]);
    EXPECT_TRUE(account["lines"].empty());
  }
  EXPECT_EQ(openings, (Amounts{{"1010", 1220000}, {"1200", 30000}, {"3000", -1000000}, {"3900", -100000}}));

  // Asked for by id, an account with nothing in the range is still listed; a missing id gives nothing.
  Json rent = books.call("general_ledger",
                         {{"from", "2026-04-01"}, {"to", "2026-04-30"}, {"accountId", books.account("6100")}});
  ASSERT_EQ(rent.size(), 1u);
  EXPECT_EQ(rent[0]["openingCents"], 0);
  EXPECT_TRUE(rent[0]["lines"].empty());
  EXPECT_EQ(books.call("general_ledger", {{"from", "2025-04-01"}, {"to", "2025-04-30"}, {"accountId", 99999}}),
            Json::array());
  EXPECT_EQ(books.failure("general_ledger", {{"from", "2025-05-01"}, {"to", "2025-04-30"}}),
            "The start date must be on or before the end date.");
}

TEST(ReportCommands, NeedAnOpenCompany) {
  Company books;
  books.state.close();
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, Json>>{{"balance_sheet", {{"asOf", "2026-01-01"}}},
                                                 {"trial_balance", {{"asOf", "2026-01-01"}}},
                                                 {"profit_and_loss", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}},
                                                 {"general_ledger", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}},
                                                 {"gifi_report", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}},
                                                 {"t2125_report", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}},
                                                 {"set_account_t2125", {{"accountId", 1}, {"line", nullptr}}}})
    EXPECT_EQ(books.failure(name, args), "No company is open") << name;
}

TEST(Section, SignedBlockInTextOrderWithInactiveAccountsAndBothEnds) {
  Company books;
  auto big = books.new_account("10000", "Cash drawer", "asset");
  auto cash = books.account("1010");
  books.post("2026-01-01", "Float", {dr(big, 500), cr(books.account("4000"), 500)});
  books.post("2026-01-31", "Deposit", {dr(cash, 300), cr(books.account("4000"), 300)});
  books.post("2026-02-01", "Outside", {dr(cash, 7), cr(books.account("4000"), 7)});
  ASSERT_TRUE(books.with_conn(
      [&](db::Connection& conn) { return conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", big); }));
  auto assets = books.with_conn(
      [&](db::Connection& conn) { return reports::section(conn, "asset", 1, "2026-01-01", "2026-01-31"); });
  ASSERT_TRUE(assets);
  ASSERT_EQ(assets->lines.size(), 2u);
  EXPECT_EQ(assets->lines[0].number, "10000");  // before 1010 as text; inactive, still listed
  EXPECT_EQ(assets->lines[1].amount_cents, 300);
  EXPECT_EQ(assets->total_cents, 800);
  auto revenue = books.with_conn(
      [&](db::Connection& conn) { return reports::section(conn, "revenue", -1, "2026-01-01", "2026-01-31"); });
  ASSERT_TRUE(revenue);
  EXPECT_EQ(revenue->total_cents, 800);
  auto earned =
      books.with_conn([&](db::Connection& conn) { return reports::earnings(conn, "2026-01-02", "2026-02-01"); });
  EXPECT_EQ(earned.value_or(-1), 307);
}

TEST(ReportTotals, RefuseToOverflow) {
  Company books;
  const std::int64_t huge = 5'000'000'000'000'000'000;  // two of these exceed 64 bits
  auto second_cash = books.new_account("1020", "Second bank", "asset", std::string("1002"));
  auto other_sales = books.new_account("4010", "Other sales", "revenue", std::string("8000"));
  books.post("2026-01-10", "Big sale", {dr(books.account("1010"), huge), cr(books.account("4000"), huge)});
  books.post("2026-01-11", "Big sale", {dr(second_cash, huge), cr(other_sales, huge)});
  const std::string message = "Amounts are too large.";
  EXPECT_EQ(books.failure("balance_sheet", {{"asOf", "2026-01-31"}}), message);
  EXPECT_EQ(books.failure("trial_balance", {{"asOf", "2026-01-31"}}), message);
  EXPECT_EQ(books.failure("profit_and_loss", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}), message);
  EXPECT_EQ(books.failure("gifi_report", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}), message);
  EXPECT_EQ(books.failure("t2125_report", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}), message);
  // Each account on its own stays reportable.
  EXPECT_EQ(books.failure("general_ledger", {{"from", "2026-01-01"}, {"to", "2026-01-31"}}), "");

  // One account whose own lines exceed 64 bits: the database's sum refuses, in the same words.
  books.post("2026-02-10", "Bigger", {dr(books.account("1010"), huge), cr(books.account("3000"), huge)});
  EXPECT_EQ(books.failure("profit_and_loss", {{"from", "2026-02-01"}, {"to", "2026-02-28"}}), "");
  EXPECT_EQ(books.failure("general_ledger", {{"from", "2026-02-01"}, {"to", "2026-02-28"}}), message);
  auto block = books.with_conn(
      [&](db::Connection& conn) { return reports::section(conn, "asset", 1, "2026-01-01", "2026-02-28"); });
  ASSERT_FALSE(block);
  EXPECT_EQ(block.error().message(), message);
}
