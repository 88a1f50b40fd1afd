#include <gtest/gtest.h>

#include "books.hpp"
#include "tax/tax_codes.hpp"

using namespace ledger_tests;
using tax::Side;

namespace {

std::int64_t code_id(Books& books, const std::string& code) {
  return *books.conn.query_int64("SELECT id FROM tax_codes WHERE code = ?1", code);
}

}  // namespace

TEST(RateAndAccount, RateInForceOnTheDateAndTheSidesAccount) {
  Books books;
  const auto collected = books.account("2100"), paid = books.account("2110");
  struct Case {
    std::string code;
    std::string date;
    Side side;
    std::int64_t rate;
    std::optional<std::int64_t> account;
  };
  for (const auto& c : std::vector<Case>{
           {"HST-NS", "2025-03-31", Side::Collected, 1500, collected},
           {"HST-NS", "2025-04-01", Side::Paid, 1400, paid},
           {"HST-NS", "2010-07-01", Side::Collected, 1500, collected},
           {"HST-ON", "2030-01-01", Side::Collected, 1300, collected},
           {"HST-15", "2016-10-01", Side::Paid, 1500, paid},
           {"GST", "2024-01-01", Side::Collected, 500, collected},
           {"GST", "2024-01-01", Side::Paid, 500, paid},
           {"EXEMPT", "2000-01-01", Side::Collected, 0, std::nullopt},
           {"EXEMPT", "2099-12-31", Side::Paid, 0, std::nullopt},
       }) {
    auto found = tax::rate_and_account(books.conn, code_id(books, c.code), c.date, c.side);
    ASSERT_TRUE(found) << c.code << " " << c.date << ": " << failure(found);
    EXPECT_EQ(found->first, c.rate) << c.code << " " << c.date;
    EXPECT_EQ(found->second, c.account) << c.code << " " << c.date;
  }
  EXPECT_EQ(failure(tax::rate_and_account(books.conn, code_id(books, "HST-ON"), "2010-06-30", Side::Collected)),
            "HST-ON has no rate in effect on 2010-06-30.");
  EXPECT_EQ(failure(tax::rate_and_account(books.conn, code_id(books, "EXEMPT"), "1999-12-31", Side::Paid)),
            "EXEMPT has no rate in effect on 1999-12-31.");
  EXPECT_EQ(failure(tax::rate_and_account(books.conn, 99, "2024-01-01", Side::Collected)), "Choose a tax code.");
  EXPECT_EQ(failure(tax::rate_and_account(books.conn, 99, "not a date", Side::Collected)), "Choose a tax code.");
}

TEST(ListCodes, AllCodesInIdOrderWithRatesAndTheProvincesDefault) {
  Books books;
  auto listed = tax::list_codes(books.conn, "2010-06-30");
  ASSERT_TRUE(listed) << failure(listed);
  ASSERT_EQ(listed->size(), 5u);
  std::vector<std::string> codes;
  std::vector<std::int64_t> rates;
  for (const auto& c : *listed) {
    codes.push_back(c.code);
    rates.push_back(c.rate_bp);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"HST-NS", "HST-ON", "HST-15", "GST", "EXEMPT"}));
  EXPECT_EQ(rates, (std::vector<std::int64_t>{0, 0, 0, 500, 0}));
  EXPECT_EQ((*listed)[0].name, "HST Nova Scotia");
  EXPECT_TRUE((*listed)[0].is_default);

  EXPECT_EQ(failure(tax::list_codes(books.conn, "2025-02-30")), "Enter a valid date (YYYY-MM-DD).");
  EXPECT_EQ(failure(tax::list_codes(books.conn, "2025-2-03")), "Enter a valid date (YYYY-MM-DD).");

  auto default_for = [&](std::optional<std::string> province) {
    EXPECT_TRUE(books.conn.execute("UPDATE company_info SET province = ?1 WHERE id = 1", province));
    auto list = tax::list_codes(books.conn, "2025-04-01");
    std::string marked;
    for (const auto& c : *list)
      if (c.is_default) marked += c.code;
    return marked;
  };
  EXPECT_EQ(default_for("NS"), "HST-NS");
  EXPECT_EQ(default_for("ON"), "HST-ON");
  EXPECT_EQ(default_for("NB"), "HST-15");
  EXPECT_EQ(default_for("NL"), "HST-15");
  EXPECT_EQ(default_for("PE"), "HST-15");
  EXPECT_EQ(default_for("QC"), "GST");
  EXPECT_EQ(default_for("ns"), "GST");
  EXPECT_EQ(default_for(""), "GST");
  EXPECT_EQ(default_for("NSX"), "GST");
  EXPECT_EQ(default_for(std::nullopt), "HST-NS");
  ASSERT_TRUE(books.conn.execute("DELETE FROM company_info"));
  auto without_row = tax::list_codes(books.conn, "2025-04-01");
  ASSERT_TRUE(without_row);
  EXPECT_TRUE((*without_row)[0].is_default);
  EXPECT_EQ((*without_row)[0].rate_bp, 1400);
}
