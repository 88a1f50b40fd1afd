#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace reports_tests;

TEST(GifiReport, FixtureSchedules) {
  FixtureBooks books;
  Json report = books.call("gifi_report", {{"from", "2025-04-01"}, {"to", "2026-03-31"}});
  ASSERT_TRUE(report.is_object()) << report;
  // Cost of sales takes inventory from the account coded 1121 (300.00 on 2025-03-31, 250.00 on
  // 2026-03-31), not from 5100 (coded 8500): 8518 = 300 + 400 - 250. 4500 has no code.
  EXPECT_EQ(render(report["incomeStatement"]),
            (Rendered{"8000 100000 [4000]", "8089 = 100000", "8299 = 100000", "8300 30000 []", "8320 40000 [5000]",
                      "8500 25000 []", "8518 = 45000", "8519 = 55000", "8523 10101 [6270]", "8670 12000 [6220]",
                      "8715 1500 [6150]", "9270 3000 [6900]", "9367 = 26601", "9368 = 71601", "9970 = 28399",
                      "9999 = 28399"}));
  EXPECT_EQ(report["ledgerNetIncomeCents"], 53399);
  // 3660: earlier earnings 1,500.00 + the opening of 3900 (coded 3600) 1,000.00; the draw on
  // 3200 (coded 3700) shows positive.
  EXPECT_EQ(render(report["retainedEarnings"]),
            (Rendered{"3660 250000 []", "3680 53399 []", "3700 70000 [3200]", "3849 = 233399"}));
  EXPECT_EQ(report["retainedEarnings"][2]["accounts"][0]["amountCents"], 70000);
  // No 3450: nothing is coded 3140-3449. 2599 and 3640 differ by the unmapped 1400.
  EXPECT_EQ(render(report["balanceSheet"]),
            (Rendered{"1002 1140399 [1010]", "1060 115000 [1100]", "1121 25000 [1200]", "1599 = 1280399",
                      "1788 -12000 [1510]", "2599 = 1268399", "2621 46000 [2000]", "2680 9000 [2120]", "3139 = 55000",
                      "3499 = 55000", "3500 1000000 [3000]", "3600 233399 []", "3620 = 1233399", "3640 = 1288399"}));
  EXPECT_EQ(amounts(report["unmapped"]), (Amounts{{"1400", 20000}, {"4500", 25000}}));
}

TEST(GifiReport, EmptyBooksHoldOnlyTheTotals) {
  Company books;
  Json report = books.call("gifi_report", {{"from", "2026-01-01"}, {"to", "2026-01-01"}});
  EXPECT_EQ(render(report["incomeStatement"]),
            (Rendered{"8089 = 0", "8299 = 0", "8518 = 0", "8519 = 0", "9367 = 0", "9368 = 0", "9970 = 0", "9999 = 0"}));
  EXPECT_EQ(render(report["retainedEarnings"]), (Rendered{"3660 0 []", "3680 0 []", "3849 = 0"}));
  EXPECT_EQ(render(report["balanceSheet"]),
            (Rendered{"1599 = 0", "2599 = 0", "3139 = 0", "3499 = 0", "3600 0 []", "3620 = 0", "3640 = 0"}));
  EXPECT_TRUE(report["unmapped"].empty());
  EXPECT_EQ(books.failure("gifi_report", {{"from", "2026-02-30"}, {"to", "2026-03-01"}}),
            "Enter valid dates (YYYY-MM-DD).");
  EXPECT_EQ(books.failure("gifi_report", {{"from", "2026-03-02"}, {"to", "2026-03-01"}}),
            "The start date must be on or before the end date.");
}

TEST(GifiReport, TotalCodesCountInTheirEnclosingTotalsOnly) {
  Company books;
  auto cash = books.account("1010");
  auto made = [&](const char* number, const char* type, const char* code) {
    return books.new_account(number, std::string("Coded ") + code, type, std::string(code));
  };
  auto subtotal_asset = made("1900", "asset", "1599");
  auto outside_asset = made("1910", "asset", "2599");
  auto long_term = made("2710", "liability", "3450");
  auto revenue_total = made("4910", "revenue", "8089");
  auto revenue_outside = made("4920", "revenue", "8299");
  auto cost_total = made("5910", "cost_of_sales", "8518");
  auto after_tax = made("6910", "expense", "9999");
  auto other_item = made("3910", "equity", "3740");
  books.post("2026-02-01", "Codes", {dr(subtotal_asset, 1000), dr(outside_asset, 2000), cr(long_term, 3000)});
  books.post("2026-02-02", "Income", {dr(cash, 700), cr(revenue_total, 500), cr(revenue_outside, 200)});
  books.post("2026-02-03", "Costs", {dr(cost_total, 100), dr(after_tax, 50), cr(cash, 150)});
  books.post("2026-02-04", "Equity item", {dr(cash, 40), cr(other_item, 40)});
  books.post("2026-02-05", "Loan", {dr(cash, 10), cr(books.account("2700"), 10)});  // 2700 is coded 3140
  Json report = books.call("gifi_report", {{"from", "2026-01-01"}, {"to", "2026-12-31"}});
  // 8089 counts in 8299 without a line; 8299 counts nowhere; 8518 counts in 8518; 9999 has its line.
  EXPECT_EQ(render(report["incomeStatement"]),
            (Rendered{"8089 = 0", "8299 = 500", "8518 = 100", "8519 = -100", "9367 = 0", "9368 = 100", "9970 = 400",
                      "9999 50 [6910]", "9999 = 350"}));
  EXPECT_EQ(report["ledgerNetIncomeCents"], 550);
  EXPECT_EQ(render(report["retainedEarnings"]), (Rendered{"3660 0 []", "3680 550 []", "3740 40 [3910]", "3849 = 590"}));
  // 1599 counts in 2599 without a line; 2599 counts nowhere; 3450 is the sum of 3140-3449 only,
  // while the account coded 3450 counts in 3499.
  EXPECT_EQ(render(report["balanceSheet"]),
            (Rendered{"1002 600 [1010]", "1599 = 600", "2599 = 1600", "3139 = 0", "3140 10 [2700]", "3450 = 10",
                      "3499 = 3010", "3600 590 []", "3620 = 590", "3640 = 3600"}));
  EXPECT_TRUE(report["unmapped"].empty());
}
