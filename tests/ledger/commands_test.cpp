// The ledger commands through the command table, as the pages call them.
#include <gtest/gtest.h>

#include "books.hpp"
#include "commands/dispatch.hpp"
#include "support/command_runner.hpp"

using namespace ledger_tests;

namespace {

// The books of the test, open through the real command table.
struct Host : testing_support::OpenBooks<Books> {
  Host() { open(); }
};

std::string entry_json(const std::string& date, std::int64_t debit_account, std::int64_t credit_account,
                       std::int64_t cents, const std::string& memo = "Rent") {
  return R"({"date": ")" + date + R"(", "memo": ")" + memo + R"(", "lines": [{"accountId": )" +
         std::to_string(debit_account) + R"(, "debitCents": )" + std::to_string(cents) +
         R"(, "description": "May"}, {"accountId": )" + std::to_string(credit_account) + R"(, "creditCents": )" +
         std::to_string(cents) + "}]}";
}

}  // namespace

TEST(LedgerCommands, PostReadListChangeAndVoid) {
  Host host;
  const auto rent = host.books.account("6100"), chequing = host.books.account("1010");
  Json id = host.call("post_journal_entry", R"({"entry": )" + entry_json("2024-05-01", rent, chequing, 150000) + "}");
  ASSERT_TRUE(id.is_number_integer()) << id;

  Json read = host.call("get_journal_entry", R"({"id": )" + id.dump() + "}");
  EXPECT_EQ(
      read.dump(),
      R"({"id":)" + id.dump() +
          R"(,"date":"2024-05-01","memo":"Rent","source":"manual","voidedBy":null,)"
          R"("reverses":null,"lines":[{"accountId":)" +
          std::to_string(rent) +
          R"(,"accountNumber":"6100","accountName":"Rent","description":"May","debitCents":150000,"creditCents":0},)"
          R"({"accountId":)" +
          std::to_string(chequing) +
          R"(,"accountNumber":"1010","accountName":"Chequing Account","description":"","debitCents":0,"creditCents":150000}]})");

  EXPECT_EQ(
      host.call("update_journal_entry", R"({"id": )" + id.dump() + R"(, "entry": )" +
                                            entry_json("2024-05-02", rent, chequing, 160000, "Rent (June)") + "}"),
      Json(nullptr));
  EXPECT_EQ(host.call("get_journal_entry", R"({"id": )" + id.dump() + "}")["memo"], "Rent (June)");

  Json reversal = host.call("void_journal_entry", R"({"id": )" + id.dump() + "}");
  ASSERT_TRUE(reversal.is_number_integer()) << reversal;
  Json listed = host.call("list_journal_entries", R"({"from": "2024-05-01", "to": "2024-05-31"})");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["voidedBy"], reversal);
  EXPECT_EQ(listed[1]["reverses"], id);
  EXPECT_EQ(listed[1]["memo"], "Void: Rent (June)");
  EXPECT_EQ(listed[1]["lines"][0]["creditCents"], 160000);
  EXPECT_EQ(host.call("void_journal_entry", R"({"id": )" + id.dump() + "}"), "error: This entry has been voided.");
  EXPECT_EQ(host.call("list_journal_entries", R"({"from": "2024-06-01", "to": "2024-05-01"})"), Json::array());
}

TEST(LedgerCommands, RefusalsAndArgumentFailuresStoreNothing) {
  Host host;
  const auto rent = host.books.account("6100"), chequing = host.books.account("1010");
  EXPECT_EQ(
      host.call("post_journal_entry",
                R"({"entry": {"date": "2024-05-01", "lines": [{"accountId": 0, "debitCents": 5}, {"accountId": )" +
                    std::to_string(chequing) + R"(, "creditCents": 5}]}})"),
      "error: Line 1: choose an account.");
  EXPECT_EQ(host.call("post_journal_entry", R"({"entry": {"memo": "x", "lines": []}})"),
            "error: invalid args `entry` for command `post_journal_entry`: missing field `date`");
  EXPECT_EQ(host.call("post_journal_entry", R"({"entry": {"date": "2024-05-01", "lines": [{"debitCents": 5}]}})"),
            "error: invalid args `entry` for command `post_journal_entry`: missing field `accountId`");
  EXPECT_EQ(host.call("post_journal_entry", R"({"entry": {"date": "2024-05-01", "date": "2024-05-02", "lines": []}})"),
            "error: invalid args `entry` for command `post_journal_entry`: duplicate field `date`");
  EXPECT_EQ(
      host.call("post_journal_entry",
                R"({"entry": {"date": "2024-05-01", "lines": [{"accountId": 1, "debitCents": 1.5}]}})"),
      "error: invalid args `entry` for command `post_journal_entry`: invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(host.call("post_journal_entry", R"({"entry": {"date": "2024-05-01", "memo": null, "lines": []}})"),
            "error: invalid args `entry` for command `post_journal_entry`: invalid type: null, expected a string");
  EXPECT_EQ(host.call("post_journal_entry",
                      R"({"entry": )" + entry_json("2024-05-01", rent, chequing, 9223372036854775807) + "}")
                .is_number_integer(),
            true);
  // An account made inactive since posting blocks the void, by the voided entry's line number.
  const auto rent_id = std::to_string(rent);
  EXPECT_EQ(host.call("set_account_active", R"({"accountId": )" + rent_id + R"(, "active": false})"),
            "error: 6100 Rent has a balance of $92233720368547758.07, so it stays active. Move the balance to another "
            "account with a journal entry first.");
  ASSERT_TRUE(host.books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", rent));
  EXPECT_EQ(host.call("void_journal_entry", R"({"id": 1})"), "error: Line 1: that account is inactive.");
  ASSERT_TRUE(host.books.conn.execute("UPDATE accounts SET is_active = 1 WHERE id = ?1", rent));

  host.books.lock("2024-05-01");
  const std::string locked =
      "error: The books are locked through 2024-05-01, so nothing dated 2024-05-01 can be posted, changed or "
      "voided. To change that period, move the lock date in Settings.";
  EXPECT_EQ(host.call("void_journal_entry", R"({"id": 1})"), locked);
  EXPECT_EQ(
      host.call("update_journal_entry", R"({"id": 1, "entry": )" + entry_json("2024-06-01", rent, chequing, 5) + "}"),
      locked);
  EXPECT_EQ(host.call("post_journal_entry", R"({"entry": )" + entry_json("2024-05-01", rent, chequing, 5) + "}"),
            locked);
  EXPECT_EQ(host.books.count("SELECT count(*) FROM journal_entries"), 1);
  EXPECT_EQ(host.books.count("SELECT count(*) FROM journal_lines"), 2);

  host.state.close();
  EXPECT_EQ(host.call("list_accounts"), "error: No company is open");
  EXPECT_EQ(host.call("list_tax_codes", R"({"date": "2024-01-01"})"), "error: No company is open");
}

TEST(LedgerCommands, AccountsAndTaxCodes) {
  Host host;
  Json accounts = host.call("list_accounts");
  ASSERT_EQ(accounts.size(), 58u);
  EXPECT_EQ(accounts[0].dump(),
            R"({"id":1,"number":"1000","name":"Cash on Hand","type":"asset","isActive":true,"isSystem":false,)"
            R"("gifiCode":"1001","t2125Line":null,"t2125Effective":null})");

  Json id =
      host.call("create_account", R"({"account": {"number": " 1050 ", "name": "Stripe Clearing", "type": "asset"}})");
  ASSERT_TRUE(id.is_number_integer()) << id;
  EXPECT_EQ(host.call("create_account",
                      R"({"account": {"number": "1050", "name": "Again", "type": "asset", "gifiCode": null}})"),
            "error: Account number 1050 is already in use.");
  EXPECT_EQ(host.call("create_account", R"({"account": {"number": "1051", "type": "asset"}})"),
            "error: invalid args `account` for command `create_account`: missing field `name`");
  EXPECT_EQ(host.call("set_account_gifi", R"({"accountId": )" + id.dump() + R"(, "gifiCode": " 1001 "})"),
            Json(nullptr));
  EXPECT_EQ(host.call("set_account_gifi", R"({"accountId": )" + id.dump() + R"(, "gifiCode": "8000"})"),
            "error: Asset accounts use GIFI codes 1000 to 2599.");
  EXPECT_EQ(host.call("set_account_active", R"({"accountId": )" + id.dump() + R"(, "active": false})"), Json(nullptr));
  EXPECT_EQ(host.call("set_account_active", R"({"accountId": 2, "active": false})"),
            "error: 1010 Chequing Account is used by the program itself, so it stays active.");
  EXPECT_EQ(host.call("set_account_active", R"({"accountId": 2})"),
            "error: invalid args `active` for command `set_account_active`: command set_account_active missing "
            "required key active");
  Json after = host.call("list_accounts");
  EXPECT_EQ(after[1]["number"], "1010");
  EXPECT_EQ(after[2]["number"], "1050");
  EXPECT_EQ(after[2]["gifiCode"], "1001");
  EXPECT_EQ(after[2]["isActive"], false);

  Json codes = host.call("list_tax_codes", R"({"date": "2025-04-01"})");
  EXPECT_EQ(codes[0].dump(), R"({"id":1,"code":"HST-NS","name":"HST Nova Scotia","rateBp":1400,"isDefault":true})");
  EXPECT_EQ(codes.size(), 5u);
  EXPECT_EQ(host.call("list_tax_codes", R"({"date": "2025-02-30"})"), "error: Enter a valid date (YYYY-MM-DD).");
}
