/*
 * Pins down the exact bytes of the CSV reports, from single amounts through quoting to whole trial
 * balances and ledgers. The report structs are filled by hand, so no database is involved and each
 * expected string can be read against its input. The files begin with a byte order mark and end
 * their rows with CRLF.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "accountant/package_csv.hpp"

using accountant::money_text;

namespace {
// The UTF-8 byte order mark, which lets spreadsheet programs recognise the encoding.
const std::string bom = "\xEF\xBB\xBF";
}

TEST(PackageCsv, MoneyTextHasTwoDecimalsAndTakesEveryMagnitude) {
  struct Case {
    std::int64_t cents;
    const char* text;
  };
  // Small negative amounts need their sign written separately, since -5 / 100 is 0 in integer
  // division. The smallest 64-bit value has no positive counterpart, so simply negating it would
  // overflow.
  for (auto [cents, text] :
       {Case{123456, "1234.56"}, Case{-5, "-0.05"}, Case{0, "0.00"}, Case{7, "0.07"}, Case{-1, "-0.01"},
        Case{100000000, "1000000.00"}, Case{std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
        Case{std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"}})
    EXPECT_EQ(money_text(cents), text) << cents;
}

TEST(PackageCsv, QuotesOnlyWhereNeededAndEndsEveryRowWithCrlf) {
  // A comma, a quote, a line feed or a carriage return each force quotes, and inner quotes are
  // doubled. An empty field stays bare, and an empty row is just CRLF.
  auto bytes = accountant::csv_bytes({{"plain", "a,b", "say \"hi\"", "two\nlines", "cr\rhere", ""}, {"short"}, {}});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, bom + "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",\r\nshort\r\n\r\n");
}

TEST(PackageCsv, TrialBalanceRows) {
  reports::TrialBalance empty;
  empty.as_of = "2025-06-30";
  EXPECT_EQ(*accountant::trial_balance_csv(empty),
            bom + "Trial balance as of 2025-06-30\r\nAccount,Name,GIFI,Debit,Credit\r\n,Total,,0.00,0.00\r\n");

  reports::TrialBalance balance = empty;
  // A zero side is left blank and a missing GIFI code gives an empty field. The -5 stays in the
  // debit column with its minus sign rather than moving to credit.
  balance.lines = {{1, "1000", "Cash, petty", "asset", "1001", 250007, 0},
                   {2, "4000", "Sales", "revenue", std::nullopt, 0, 7},
                   {3, "2000", "Odd", "liability", std::nullopt, -5, 0}};
  // The total row copies these fields and doesn't add up the lines: with earlier years at -250000
  // the debits come to 500002 cents, yet 5000.00 is written.
  balance.total_debit_cents = 500000;
  balance.total_credit_cents = 500000;
  // Negative earlier earnings become a positive debit, positive ones a credit, and zero drops the
  // row altogether.
  for (auto [earlier, row] :
       {std::pair<std::int64_t, std::string>{-250000, ",Earnings of earlier years,3600,2500.00,\r\n"},
        {250000, ",Earnings of earlier years,3600,,2500.00\r\n"},
        {0, ""}}) {
    balance.prior_years_earnings_cents = earlier;
    EXPECT_EQ(*accountant::trial_balance_csv(balance),
              bom +
                  "Trial balance as of 2025-06-30\r\nAccount,Name,GIFI,Debit,Credit\r\n"
                  "1000,\"Cash, petty\",1001,2500.07,\r\n4000,Sales,,,0.07\r\n2000,Odd,,-0.05,\r\n" +
                  row + ",Total,,5000.00,5000.00\r\n")
        << earlier;
  }
}

TEST(PackageCsv, LedgerRowsRepeatTheAccountAndAlwaysWriteBalances) {
  EXPECT_EQ(*accountant::ledger_csv({}), bom + "Account,Name,Date,Entry,Memo,Description,Debit,Credit,Balance\r\n");

  reports::LedgerAccount cash{1, "1000", "Cash", "asset", 0, {}, 0};
  cash.lines = {{12, "2025-01-05", "Owner's \"loan\"", "First\nline", "manual", 100, 0, 100},
                {13, "2025-01-06", "Fee", "", "manual", 0, 101, -1}};
  cash.closing_cents = -1;
  // An account without movements still gets its opening and closing rows.
  reports::LedgerAccount quiet{2, "1010", "Chequing", "asset", 0, {}, 0};
  EXPECT_EQ(*accountant::ledger_csv({cash, quiet}),
            bom +
                "Account,Name,Date,Entry,Memo,Description,Debit,Credit,Balance\r\n"
                "1000,Cash,,,Opening balance,,,,0.00\r\n"
                "1000,Cash,2025-01-05,12,\"Owner's \"\"loan\"\"\",\"First\nline\",1.00,,1.00\r\n"
                "1000,Cash,2025-01-06,13,Fee,,,1.01,-0.01\r\n"
                "1000,Cash,,,Closing balance,,,,-0.01\r\n"
                "1010,Chequing,,,Opening balance,,,,0.00\r\n"
                "1010,Chequing,,,Closing balance,,,,0.00\r\n");
}
