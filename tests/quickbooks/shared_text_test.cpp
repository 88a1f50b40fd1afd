// The pieces the two imports share: the CSV reader, amounts, normalised text and the chart's numbers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quickbooks/amount.hpp"
#include "quickbooks/chart.hpp"
#include "quickbooks/norm.hpp"
#include "support/company_file.hpp"
#include "text/csv_reader.hpp"

namespace {

using csv::Rows;

// Rows keep their own widths, so "a,b" followed by "c" gives two cells and then one. A blank line
// becomes a row without cells, a final line end adds no row, and a quote after the start of a
// field is an ordinary character.
TEST(CsvReader, QuotesLineEndsAndRaggedRows) {
  struct Case {
    std::string text;
    Rows rows;
  } cases[] = {
      {"a,b\nc\n", {{"a", "b"}, {"c"}}},
      {"a,b\r\nc,d,e\r\n", {{"a", "b"}, {"c", "d", "e"}}},
      {"a\rb\r", {{"a"}, {"b"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\nlines\",z", {{"two\nlines", "z"}}},
      {"a,,\n", {{"a", "", ""}}},
      {"a\n\nb", {{"a"}, {}, {"b"}}},
      {"ab\"c,d", {{"ab\"c", "d"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto rows = csv::parse(c.text);
    ASSERT_TRUE(rows) << c.text;
    EXPECT_EQ(*rows, c.rows) << c.text;
  }
}

TEST(CsvReader, AnOpenQuoteAtTheEndIsAFailure) {
  auto rows = csv::parse("a,\"never closed\nb,c");
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message(), "a quoted field is not closed");
}

// The byte order mark goes, and so does the white space around a cell, the no-break space (C2 A0)
// included. Bytes that are not valid UTF-8, here FF and a C3 with nothing after it, each turn into
// U+FFFD.
TEST(CsvReader, CellsAreCleaned) {
  auto rows = csv::read_cells("\xEF\xBB\xBFVendor ,  Phone\xC2\xA0\n\xFFok\xC3\n");
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (Rows{{"Vendor", "Phone"}, {"\xEF\xBF\xBDok\xEF\xBF\xBD"}}));
}

// Halves of a cent round to the even cent: 1.005 is 100.5 cents and gives 100, while 1.015 is
// 101.5 and gives 102. Commas are dropped without checking the grouping, so "12,5" is 125.00.
// Parentheses around a leading minus cancel it, but a trailing minus inside them does not. That is
// why "(-92233720368547758.08)" fails: its positive value is one cent above INT64_MAX.
TEST(Amount, ReadsExportedAmountsExactly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> cents;
  } cases[] = {
      {"$1,234.56", 123456},
      {"(1,234.56)", -123456},
      {"1,234.56-", -123456},
      {"-$0.50", -50},
      {"(-5.00)", 500},
      {"(5.00-)", -500},
      {"1.005", 100},
      {"1.015", 102},
      {"0.005", 0},
      {"-0.025", -2},
      {"0.0051", 1},
      {"1.5E3", 150000},
      {"1.5e-1", 15},
      {"12,5", 12500},
      {"1\xC2\xA0"
       "000",
       100000},
      {".5", 50},
      {"+7", 700},
      {"92233720368547758.07", INT64_MAX},
      {"-92233720368547758.08", INT64_MIN},
      {"92233720368547758.08", std::nullopt},
      {"(-92233720368547758.08)", std::nullopt},
      {"1e999999999999999999999", std::nullopt},
      {"1e-999999999999999999999", 0},
      {"0e999999999999999999999", 0},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"()", std::nullopt},
      {"n/a", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"$", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(quickbooks::sheet::amount(c.text), c.cents) << c.text;
}

// Digits and exponent must be weighed together before the range is judged: 200000 zeros after the
// point, a 1 and e200000 make 0.1, which is 10 cents.
TEST(Amount, AHugeExponentIsSettledQuickly) {
  std::string zeros(200000, '0');
  EXPECT_EQ(quickbooks::sheet::amount("0." + zeros + "1e200000"), 10);
  EXPECT_EQ(quickbooks::sheet::amount("1e99999999999999999999"), std::nullopt);
  EXPECT_EQ(quickbooks::sheet::amount("1" + zeros + "e-200000"), 100);
}

// Lowercasing reaches past ASCII (É to é), and punctuation stays part of the text.
TEST(Norm, CollapsesWhiteSpaceAndLowercases) {
  EXPECT_EQ(quickbooks::sheet::norm("  Open \t Balance\xC2\xA0 "), "open balance");
  EXPECT_EQ(quickbooks::sheet::norm("ÉTAT Acct. #"), "état acct. #");
  EXPECT_EQ(quickbooks::sheet::norm("   "), "");
}

TEST(Chart, FreeNumbersAreTriedByTenthsFirst) {
  quickbooks::UsedNumbers used;
  EXPECT_EQ(quickbooks::free_number("cost_of_sales", used), "5000");
  used.insert("5000");
  EXPECT_EQ(quickbooks::free_number("cost_of_sales", used), "5010");
  EXPECT_EQ(quickbooks::free_number("other", used), "6000");
  // With 6000 to 9999 all taken the answer is an empty string, although numbers below 6000 are
  // still free.
  for (int n = 6000; n <= 9999; ++n) used.insert(std::to_string(n));
  EXPECT_EQ(quickbooks::free_number("expense", used), "");
  // 9995 is not a multiple of ten, so it is found only once the steps of ten have come up empty.
  used.erase("9995");
  EXPECT_EQ(quickbooks::free_number("expense", used), "9995");
}

TEST(Chart, MoneyForNotes) {
  EXPECT_EQ(quickbooks::money(123456789), "$1,234,567.89");
  EXPECT_EQ(quickbooks::money(-5), "-$0.05");
  EXPECT_EQ(quickbooks::money(0), "$0.00");
  EXPECT_EQ(quickbooks::money(-123456), "-$1,234.56");
  // INT64_MIN has no positive counterpart in 64 bits, so the digits can't come from simply
  // negating the value.
  EXPECT_EQ(quickbooks::money(INT64_MIN), "-$92,233,720,368,547,758.08");
}

// As text "200" sorts after every number starting with 1 and before those starting with 3, which
// puts it in the middle of the four-digit accounts rather than in front.
TEST(Chart, ExistingAccountsAreOrderedByNumberText) {
  testing_support::CompanyFile books;
  ASSERT_TRUE(books.conn.execute("INSERT INTO accounts (number, name, type) VALUES ('200', 'Odd', 'asset')"));
  auto accounts = quickbooks::existing_accounts(books.conn);
  ASSERT_TRUE(accounts) << accounts.error().message();
  ASSERT_FALSE(accounts->empty());
  EXPECT_EQ(accounts->front().number, "1000");
  auto used = quickbooks::used_numbers(*accounts);
  EXPECT_TRUE(used.contains("200"));
  EXPECT_TRUE(used.contains("3900"));
  std::size_t at_200 = 0;
  for (std::size_t i = 0; i < accounts->size(); ++i)
    if ((*accounts)[i].number == "200") at_200 = i;
  // at_200 stays 0 when the account isn't found, so this check also keeps the index at_200 - 1
  // from wrapping around.
  ASSERT_GT(at_200, 0u);
  EXPECT_LT((*accounts)[at_200 - 1].number, "200");
  EXPECT_LT("200", (*accounts)[at_200 + 1].number);
}

}  // namespace
