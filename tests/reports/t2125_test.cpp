/*
 * Checks the sections, totals and error texts of the t2125_report call, and the set_account_t2125
 * call that picks an account's line. Each test builds its own books, makes calls by name and
 * compares the JSON that comes back, so no test leans on another. Amounts are whole cents. In a
 * rendered section "8320 40000 [5000]" is a line, its amount and the accounts behind it, while
 * "8518 = 45000" is a total. The first two tests read consecutive years of the same fixture, so
 * the closing inventory of the earlier is the opening inventory of the later.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace reports_tests;

TEST(T2125Report, FixtureStatement) {
  FixtureBooks books;
  Json report = books.call("t2125_report", {{"from", "2025-04-01"}, {"to", "2026-03-31"}});
  ASSERT_TRUE(report.is_object()) << report;
  // 8230 is listed even at zero with no accounts. The 25000 on account 4500 has no line, so it
  // stays out of 8299 and turns up under unmapped below.
  EXPECT_EQ(render(report["income"]), (Rendered{"8000 100000 [4000]", "8230 0 []", "8299 = 100000"}));
  // Inventory from the account coded 1121; 5100 (line 8500) is left out in its favour.
  EXPECT_EQ(render(report["costOfGoodsSold"]),
            (Rendered{"8300 30000 []", "8320 40000 [5000]", "8340 0 []", "8360 0 []", "8450 0 []", "8500 25000 []",
                      "8518 = 45000", "8519 = 55000"}));
  // Meals of 101.01 count at half, rounded toward zero; 6150 (GIFI 8715) is on 8710; 9270 holds
  // 6900 alone: the income and cost accounts already placed are not counted again.
  EXPECT_EQ(render(report["expenses"]),
            (Rendered{"8523 5050 [6270]", "8710 1500 [6150]", "9270 3000 [6900]", "9368 = 9550", "9369 = 45450"}));
  // The account entry keeps the full 10101 spent although its line claims 5050, so a line can be
  // less than the sum of its accounts.
  EXPECT_EQ(report["expenses"][0]["accounts"][0]["amountCents"], 10101);
  EXPECT_EQ(report["mealsSpentCents"], 10101);
  // Liabilities on the last day: 460.00 payable + 90.00 GST/HST payable.
  EXPECT_EQ(render(report["equity"]), (Rendered{"9931 55000 []", "9932 70000 [3200]", "9933 0 []"}));
  EXPECT_EQ(amounts(report["leftOut"]), (Amounts{{"6220", 12000}}));  // amortization, GIFI 8670
  EXPECT_EQ(amounts(report["unmapped"]), (Amounts{{"4500", 25000}}));
  // 9369 and the ledger differ by the unmapped 250.00, the left-out 120.00 and the unclaimed
  // half of meals (50.51); 5100 holds exactly opening minus closing inventory.
  EXPECT_EQ(report["ledgerNetIncomeCents"], 53399);
  // Plain arithmetic on literals, with no call behind it: it ties 9369 to the ledger figure above
  // and has to change together with them.
  EXPECT_EQ(45450 + 25000 - 12000 - 5051, 53399);
}

TEST(T2125Report, PriorYearCapitalAndInventoryBuildUp) {
  FixtureBooks books;
  Json report = books.call("t2125_report", {{"from", "2024-04-01"}, {"to", "2025-03-31"}});
  // Nothing was on hand at the start, so cost is 0 + 80000 - 30000 = 50000, and 200000 of sales
  // leaves 150000.
  EXPECT_EQ(render(report["costOfGoodsSold"]),
            (Rendered{"8300 0 []", "8320 80000 [5000]", "8340 0 []", "8360 0 []", "8450 0 []", "8500 30000 []",
                      "8518 = 50000", "8519 = 150000"}));
  EXPECT_EQ(render(report["expenses"]), (Rendered{"9368 = 0", "9369 = 150000"}));
  // The owner's 10,000.00 into 3000 (coded 3500) counts positive; 3900 (coded 3600) is not capital.
  EXPECT_EQ(render(report["equity"]), (Rendered{"9931 0 []", "9932 0 []", "9933 1000000 [3000]"}));
  // Equal to 9369 here, because this year has no meals, left-out or unmapped amounts to separate
  // the two.
  EXPECT_EQ(report["ledgerNetIncomeCents"], 150000);
}

TEST(T2125Report, ServiceBusinessHasNoCostSection) {
  Company books;
  books.post("2026-02-01", "Fee", {dr(books.account("1010"), 80000), cr(books.account("4000"), 80000)});
  books.post("2026-02-02", "Phone", {dr(books.account("6120"), 5000), cr(books.account("1010"), 5000)});
  Json report = books.call("t2125_report", {{"from", "2026-01-01"}, {"to", "2026-12-31"}});
  // With no cost section there is no 8519 to start from, so 9369 comes straight from income: 80000
  // - 5000 = 75000.
  EXPECT_TRUE(report["costOfGoodsSold"].empty());
  // 6120 has GIFI 9225, which goes on 9220.
  EXPECT_EQ(render(report["expenses"]), (Rendered{"9220 5000 [6120]", "9368 = 5000", "9369 = 75000"}));
  EXPECT_EQ(books.failure("t2125_report", {{"from", "2026-01-01"}, {"to", "2026-13-01"}}),
            "Enter valid dates (YYYY-MM-DD).");
}

TEST(SetAccountT2125, ChecksTheLineAgainstTheAccountType) {
  Company books;
  const auto repairs = books.account("6190"), sales = books.account("4000"), cash = books.account("1010");
  auto stored = [&](std::int64_t id) {
    return books.with_conn([&](db::Connection& conn) {
      return conn.query_optional_text("SELECT t2125_line FROM accounts WHERE id = ?1", id);
    });
  };
  struct Case {
    std::int64_t account;
    Json line;
    std::string message;  // empty: accepted
    std::optional<std::string> stored;
  };
  const std::string wrong =
      " isn't a T2125 line for this kind of account. Choose one from the list, or 0000 to leave it off.";
  // The cases share one set of books and run in order. A refused line must leave the previous
  // value in place, which is why "8521" is still expected after 8000 and 9999 are turned down.
  // Spaces are trimmed, and a blank line clears the column to null, whereas "0000" is stored as a
  // value.
  for (const auto& c : std::vector<Case>{
           {repairs, " 8521 ", "", "8521"},
           {repairs, "8000", "Line 8000" + wrong, "8521"},
           {repairs, "9999", "Line 9999" + wrong, "8521"},
           {repairs, " \t", "", std::nullopt},
           {sales, "0000", "", "0000"},
           {sales, "8500", "Line 8500" + wrong, "0000"},
           {cash, "8521", "Only income and expense accounts go on the T2125.", std::nullopt},
           {cash, nullptr, "", std::nullopt},
           {999999, nullptr, "Account not found.", std::nullopt},
       }) {
    EXPECT_EQ(books.failure("set_account_t2125", {{"accountId", c.account}, {"line", c.line}}), c.message) << c.line;
    // The unknown account has no row to read back, so only its message is checked.
    if (c.account != 999999) {
      auto now = stored(c.account);
      ASSERT_TRUE(now);
      EXPECT_EQ(*now, c.stored) << c.line;
    }
  }
}

TEST(SetAccountT2125, OwnLineOverridesTheGifiCode) {
  Company books;
  const auto cash = books.account("1010"), sales = books.account("4000"), repairs = books.account("6190");
  books.post("2026-03-01", "Sale", {dr(cash, 100000), cr(sales, 100000)});
  books.post("2026-03-02", "Repairs dinner", {dr(repairs, 20001), cr(cash, 20001)});
  EXPECT_EQ(books.failure("set_account_t2125", {{"accountId", repairs}, {"line", "8523"}}), "");
  EXPECT_EQ(books.failure("set_account_t2125", {{"accountId", sales}, {"line", "0000"}}), "");
  Json report = books.call("t2125_report", {{"from", "2026-01-01"}, {"to", "2026-12-31"}});
  EXPECT_EQ(render(report["income"]), (Rendered{"8000 0 []", "8230 0 []", "8299 = 0"}));
  EXPECT_EQ(amounts(report["leftOut"]), (Amounts{{"4000", 100000}}));
  // Half of 20001 rounds down to 10000. Sales were taken off the form by "0000", so the result is
  // 0 - 10000, a loss.
  EXPECT_EQ(render(report["expenses"]), (Rendered{"8523 10000 [6190]", "9368 = 10000", "9369 = -10000"}));
  EXPECT_EQ(report["mealsSpentCents"], 20001);
}
