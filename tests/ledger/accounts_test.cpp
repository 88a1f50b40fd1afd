/*
 * Checks how accounts are created, given GIFI codes, turned on and off, looked up by number and
 * listed. The tests that need a database each build their own Books, whose ready-made chart
 * supplies accounts such as 1000 and 6100, so no state passes between tests. Calls return a value
 * or an error, and failure() turns that into text that is empty on success, so one comparison
 * covers both outcomes. Balances come from entries posted through books, and several results are
 * read back with SQL to see what was really stored.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "ledger/accounts.hpp"
#include "ledger/manual_entries.hpp"

using namespace ledger_tests;
using ledger::NewAccount;

TEST(CreateAccount, TrimsAndChecksInOrder) {
  Books books;
  // Spaces and tabs around the number and name are dropped before they are stored.
  auto made = ledger::create_account(books.conn, {"  1050 ", "\tStripe Clearing  ", "asset", std::nullopt});
  ASSERT_TRUE(made) << failure(made);
  auto row = books.conn.query(
      "SELECT number, name, type, is_active, is_system, gifi_code IS NULL, t2125_line IS NULL "
      "FROM accounts WHERE id = ?1",
      *made);
  // The column reads below need a row, so both the query and the step onto its first row must
  // succeed.
  ASSERT_TRUE(row && *row->step());
  EXPECT_EQ(row->text(0), "1050");
  EXPECT_EQ(row->text(1), "Stripe Clearing");
  EXPECT_EQ(row->text(2), "asset");
  // A new account starts active, is not a system account, and has neither a GIFI code nor a T2125
  // line.
  EXPECT_EQ(row->int64(3), 1);
  EXPECT_EQ(row->int64(4), 0);
  EXPECT_EQ(row->int64(5), 1);
  EXPECT_EQ(row->int64(6), 1);

  // Makes 6100 inactive first, so the clash below shows that an inactive account still holds its
  // number.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '6100'"));
  struct Case {
    NewAccount account;
    std::string message;
  };
  // Several rows break two rules to fix the order of the checks: the blank name beats the type
  // "Bogus", and the number in use beats the bad code "12". Types must match exactly, without
  // trimming or change of case, which is why one message has two spaces before "asset".
  for (const auto& c : std::vector<Case>{
           {{"  ", "Name", "asset", std::nullopt}, "Account number and name are required."},
           {{"1060", " ", "Bogus", std::nullopt}, "Account number and name are required."},
           {{"1060", "Petty", "Asset", std::nullopt}, "Unknown account type: Asset"},
           {{"1060", "Petty", " asset", std::nullopt}, "Unknown account type:  asset"},
           {{" 6100 ", "Rent again", "expense", "12"}, "Account number 6100 is already in use."},
           {{"1060", "Petty", "asset", "2600"}, "Asset accounts use GIFI codes 1000 to 2599."},
           {{"X-1", "Odd", "cost_of_sales", "8520"}, "Cost of sales accounts use GIFI codes 8300 to 8519."},
       })
    EXPECT_EQ(failure(ledger::create_account(books.conn, c.account)), c.message) << c.account.number;

  // A number needn't be made of digits. "X-1" was refused above for its code, and it is free here
  // because that refusal stored nothing. 8520 is the lowest expense code.
  auto coded = ledger::create_account(books.conn, {"X-1", "Odd number", "expense", " 8520 "});
  ASSERT_TRUE(coded);
  EXPECT_EQ(*books.conn.query_optional_text("SELECT gifi_code FROM accounts WHERE id = ?1", *coded), "8520");
}

TEST(CheckGifiCode, FourDigitsInsideTheTypesRange) {
  struct Case {
    std::optional<std::string> code;
    std::string type;
    std::string message;  // empty: accepted
    // What the check hands back for storing: the trimmed code, or nothing when the code is absent
    // or blank.
    std::optional<std::string> stored;
  };
  // The shape is checked before the range, so "100" gets this message and not the one about asset
  // codes.
  const std::string digits = "A GIFI code is four digits, like 8810.";
  // Both ends of a range are included, and the pairs on either side of a boundary show it: 2599 is
  // an asset code and 2600 a liability code. "0999" has four digits and so fails on range alone.
  // Digits from other scripts don't count as digits. A type the check doesn't know falls into the
  // expense range, so the type has to be validated elsewhere, as create_account does.
  for (const auto& c : std::vector<Case>{
           {std::nullopt, "asset", "", std::nullopt},
           {"", "asset", "", std::nullopt},
           {" \t ", "asset", "", std::nullopt},
           {" 1001 ", "asset", "", "1001"},
           {"2599", "asset", "", "2599"},
           {"2600", "asset", "Asset accounts use GIFI codes 1000 to 2599.", {}},
           {"0999", "asset", "Asset accounts use GIFI codes 1000 to 2599.", {}},
           {"100", "asset", digits, {}},
           {"10010", "asset", digits, {}},
           {"1001a", "asset", digits, {}},
           {"1 01", "asset", digits, {}},
           {"\u0661\u0662\u0663\u0664", "asset", digits, {}},
           {"2600", "liability", "", "2600"},
           {"3500", "liability", "Liability accounts use GIFI codes 2600 to 3499.", {}},
           {"3849", "equity", "", "3849"},
           {"3850", "equity", "Equity accounts use GIFI codes 3500 to 3849.", {}},
           {"8299", "revenue", "", "8299"},
           {"8300", "revenue", "Revenue accounts use GIFI codes 8000 to 8299.", {}},
           {"8519", "cost_of_sales", "", "8519"},
           {"8520", "expense", "", "8520"},
           {"9999", "expense", "", "9999"},
           {"8519", "expense", "Expense accounts use GIFI codes 8520 to 9999.", {}},
           {"1000", "nonsense", "Expense accounts use GIFI codes 8520 to 9999.", {}},
       }) {
    auto checked = ledger::check_gifi_code(c.code, c.type);
    EXPECT_EQ(failure(checked), c.message) << c.code.value_or("(none)") << " " << c.type;
    // A refused code has no value to read, so the stored form is compared only on success.
    if (checked) {
      EXPECT_EQ(*checked, c.stored) << c.code.value_or("(none)");
    }
  }
}

TEST(SetGifiCode, StoresClearsAndRefusesUnknownAccounts) {
  Books books;
  const auto rent = books.account("6100");
  ASSERT_TRUE(ledger::set_gifi_code(books.conn, rent, " 8810 "));
  EXPECT_EQ(*books.conn.query_optional_text("SELECT gifi_code FROM accounts WHERE id = ?1", rent), "8810");
  // One below the expense range. The code is checked against the type of the account it is meant
  // for.
  EXPECT_EQ(failure(ledger::set_gifi_code(books.conn, rent, "8519")), "Expense accounts use GIFI codes 8520 to 9999.");
  for (std::optional<std::string> blank :
       {std::optional<std::string>(""), std::optional<std::string>("  "), std::optional<std::string>()}) {
    // Puts the code back each round, so every kind of blank has something to clear. Without it the
    // later rounds would pass on a column that was already NULL.
    ASSERT_TRUE(ledger::set_gifi_code(books.conn, rent, "8810"));
    ASSERT_TRUE(ledger::set_gifi_code(books.conn, rent, blank));
    EXPECT_EQ(*books.conn.query_int64("SELECT gifi_code IS NULL FROM accounts WHERE id = ?1", rent), 1);
  }
  // Here 9999 is an account id that doesn't exist, not a GIFI code.
  EXPECT_EQ(failure(ledger::set_gifi_code(books.conn, 9999, "8810")), "Account not found.");
}

TEST(SetAccountActive, SystemAccountsAndBalancesStayActive) {
  Books books;
  // Of these, 1010 is a system account. Cash and the loan can be turned off once nothing is left
  // on them.
  const auto cash = books.account("1000"), chequing = books.account("1010"), loan = books.account("2700"),
             sales = books.account("4000");
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, chequing, false)),
            "1010 Chequing Account is used by the program itself, so it stays active.");
  // An unknown id is refused the same way whether turning on or off.
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, 9999, true)), "Account not found.");
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, 9999, false)), "Account not found.");

  // An entry and its void cancel out.
  auto entry = books.post_sale("2024-04-01", 999);
  // The void brings the net back to zero, and the net balance is what decides whether an account
  // can be turned off.
  ASSERT_TRUE(ledger::void_journal_entry(books.conn, entry));
  EXPECT_TRUE(ledger::set_account_active(books.conn, cash, false));
  EXPECT_EQ(*books.conn.query_int64("SELECT is_active FROM accounts WHERE id = ?1", cash), 0);
  EXPECT_TRUE(ledger::set_account_active(books.conn, cash, true));
  // Turning on an account that is already active succeeds and isn't an error.
  EXPECT_TRUE(ledger::set_account_active(books.conn, cash, true));

  // A credit balance reads without a sign.
  ASSERT_TRUE(books.post({"2024-04-02", "", {debit(cash, 123405), credit(loan, 123405)}}));
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, loan, false)),
            "2700 Long-Term Loan has a balance of $1234.05, so it stays active. Move the balance to another account "
            "with a journal entry first.");
  // The same 123,405 cents on the debit side give the same wording, $1234.05.
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, cash, false)),
            "1000 Cash on Hand has a balance of $1234.05, so it stays active. Move the balance to another account "
            "with a journal entry first.");

  // A balance beyond 64 bits is refused in words, not wrapped to a wrong figure.
  ASSERT_TRUE(books.post({"2024-04-03", "", {debit(loan, INT64_MAX), credit(sales, INT64_MAX)}}));
  // After the first of these entries the loan stands at INT64_MAX - 123,405, which still fits in
  // 64 bits. The second one pushes the sum past the limit.
  ASSERT_TRUE(books.post({"2024-04-03", "", {debit(loan, INT64_MAX), credit(sales, INT64_MAX)}}));
  EXPECT_EQ(failure(ledger::set_account_active(books.conn, loan, false)), "Amounts are too large.");
  // A balance that can't be computed counts as a refusal, so the account is left active.
  EXPECT_EQ(*books.conn.query_int64("SELECT is_active FROM accounts WHERE id = ?1", loan), 1);
}

TEST(AccountIdByNumber, ExactTextActiveOrNot) {
  Books books;
  const auto cash = books.account("1000");
  // An inactive account is still found, so turning one off doesn't break a lookup by its number.
  ASSERT_TRUE(ledger::set_account_active(books.conn, cash, false));
  EXPECT_EQ(*ledger::account_id_by_number(books.conn, "1000"), cash);
  // The number is matched exactly as given, unlike in create_account, which trims it. The message
  // repeats the space.
  EXPECT_EQ(failure(ledger::account_id_by_number(books.conn, " 1000")),
            "Account  1000 is missing from the chart of accounts.");
  EXPECT_EQ(failure(ledger::account_id_by_number(books.conn, "1050")),
            "Account 1050 is missing from the chart of accounts.");
}

TEST(ListAccounts, OrderedByNumberTextWithEffectiveT2125Lines) {
  Books books;
  // As text, "10000" comes right after "1000" and before "1010"; sorting by value would put it
  // last among these.
  ASSERT_TRUE(ledger::create_account(books.conn, {"10000", "Big number", "asset", std::nullopt}));
  ASSERT_TRUE(ledger::set_account_active(books.conn, books.account("1000"), false));
  // Gives 6100 a stored line of its own, to be compared with the effective one below.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET t2125_line = '0000' WHERE number = '6100'"));
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET gifi_code = NULL WHERE number = '6900'"));
  auto accounts = ledger::list_accounts(books.conn);
  ASSERT_TRUE(accounts);
  // The count includes the account added above and the one turned off, so the ready-made chart
  // holds 58. Adding an account to that chart changes this number.
  EXPECT_EQ(accounts->size(), 59u);
  std::map<std::string, ledger::Account> by_number;
  std::vector<std::string> numbers;
  for (const auto& a : *accounts) {
    numbers.push_back(a.number);
    by_number[a.number] = a;
  }
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers[0], "1000");
  EXPECT_EQ(numbers[1], "10000");
  EXPECT_FALSE(by_number["1000"].is_active);
  EXPECT_TRUE(by_number["1010"].is_system);
  // The code is there although no T2125 line follows from it, as the next check shows.
  EXPECT_EQ(by_number["1000"].gifi_code, "1001");
  // Balance-sheet accounts carry no line even with a code.
  EXPECT_EQ(by_number["1000"].t2125_effective, std::nullopt);
  EXPECT_EQ(by_number["2100"].t2125_effective, std::nullopt);
  EXPECT_EQ(by_number["4000"].t2125_effective, "8000");
  EXPECT_EQ(by_number["4900"].t2125_effective, "8230");
  EXPECT_EQ(by_number["5000"].t2125_effective, "8320");
  EXPECT_EQ(by_number["6100"].t2125_line, "0000");
  // A line stored on the account is the one that takes effect.
  EXPECT_EQ(by_number["6100"].t2125_effective, "0000");
  EXPECT_EQ(by_number["6220"].t2125_effective, "0000");
  EXPECT_EQ(by_number["6270"].t2125_effective, "8523");
  // Its code was cleared above and no line is stored for it, so there is none to report.
  EXPECT_EQ(by_number["6900"].t2125_effective, std::nullopt);
}
