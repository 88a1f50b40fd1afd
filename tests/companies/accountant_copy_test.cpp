#include "accountant/copy_info.hpp"
#include "accountant/copy_restriction.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

const std::string copy_text =
    "This is an accountant's copy, so it only takes journal entries and new accounts, which you send back to your "
    "client. Anything else has to be changed in your client's own books.";

// A company whose first two entries were the client's, followed by the accountant's work.
std::string make_copy(Host& host) {
  auto file = host.create("Client Books");
  auto conn = plain(host.companies() / file);
  post_entry(conn, "2026-01-10", 100);
  post_entry(conn, "2026-01-11", 200);
  EXPECT_TRUE(
      conn.exec("UPDATE company_info SET copy_id = 'c0ffee', copy_made_at = '2026-03-01 10:15:00', "
                "copy_base_entry_id = 2"));
  post_entry(conn, "2026-02-01", 300);  // 3: own, sent
  post_entry(conn, "2026-02-02", 400);  // 4: own, unsent
  post_entry(conn, "2026-02-03", 500);  // 5: voided below
  post_entry(conn, "2026-02-04", 500, "manual_void");
  EXPECT_TRUE(conn.exec("UPDATE journal_entries SET source_id = 5 WHERE id = 6"));
  post_entry(conn, "2026-02-05", 600, "invoice");  // not the accountant's kind of entry
  EXPECT_TRUE(conn.exec("INSERT INTO accountant_sent (journal_entry_id) VALUES (3)"));
  return file;
}

}  // namespace

TEST(AccountantCopy, CopyInfoCountsTheAccountantsStandingEntries) {
  Host host;
  auto file = make_copy(host);
  auto conn = plain(host.companies() / file);
  auto info = accountant::copy_info(conn);
  ASSERT_TRUE(info && *info);
  EXPECT_EQ(accountant::to_json(**info).dump(), R"({"madeAt":"2026-03-01 10:15:00","ownEntries":2,"unsentEntries":1})");

  ASSERT_TRUE(conn.exec("UPDATE company_info SET copy_id = NULL"));
  EXPECT_EQ(*accountant::copy_info(conn), std::nullopt);
  ASSERT_TRUE(conn.exec("DELETE FROM company_info"));
  EXPECT_EQ(*accountant::copy_info(conn), std::nullopt);
}

TEST(AccountantCopy, OpeningACopyRestrictsWhatItTakes) {
  Host host;
  auto file = make_copy(host);
  auto info = host.ok("open_company", {{"file", file}});
  EXPECT_EQ(info["accountantCopy"],
            Json::parse(R"({"madeAt":"2026-03-01 10:15:00","ownEntries":2,"unsentEntries":1})"));
  EXPECT_EQ(host.ok("list_companies")[0]["accountantCopy"], true);

  EXPECT_EQ(host.error("update_company_details", {{"details", {{"name", "X"}, {"fiscalYearStartMonth", 1}}}}),
            copy_text);
  EXPECT_EQ(host.error("finish_setup"), copy_text);
  EXPECT_EQ(host.error("set_locked_through", {{"date", "2026-01-31"}}), copy_text);
  EXPECT_EQ(host.error("back_up_company"), copy_text);
  EXPECT_EQ(folder_names(host.documents / "Bexlor Accounting Backups"), std::vector<std::string>{});

  auto statement = [&](const std::string& sql) {
    return host.state.with_conn([&](db::Connection& conn) { return conn.exec(sql); });
  };
  // The accountant's own work goes through.
  EXPECT_TRUE(statement("INSERT INTO accounts (number, name, type) VALUES ('6999', 'Adjustments', 'expense')"));
  EXPECT_TRUE(statement("INSERT INTO journal_entries (date, memo) VALUES ('2026-02-10', 'Accrual')"));
  EXPECT_TRUE(statement("UPDATE journal_entries SET memo = 'Accrual (revised)' WHERE date = '2026-02-10'"));
  EXPECT_TRUE(statement("DELETE FROM journal_lines WHERE entry_id = 4"));
  EXPECT_TRUE(statement("CREATE TEMP TABLE scratch (x); DROP TABLE scratch"));
  EXPECT_TRUE(statement("SELECT count(*) FROM invoices"));
  // Everything else of the client's books is refused with the copy's message.
  for (std::string sql :
       {"UPDATE accounts SET name = 'X' WHERE number = '1000'", "DELETE FROM journal_entries WHERE id = 3",
        "UPDATE bank_lines SET description = 'x'",
        "INSERT INTO backups (file_name, folder, size_bytes) VALUES ('a', 'b', 1)",
        "INSERT INTO customers (name) VALUES ('New')", "CREATE TABLE extra (x)", "DROP VIEW effective_bills",
        "ALTER TABLE accounts ADD COLUMN extra TEXT", "CREATE INDEX extra_index ON accounts (name)"}) {
    auto refused = statement(sql);
    ASSERT_FALSE(refused) << sql;
    EXPECT_EQ(refused.error().message(), copy_text) << sql;
  }
  // Reinstalling replaces the earlier callback rather than stacking a second one.
  EXPECT_TRUE(host.state.with_conn([](db::Connection& conn) { return accountant::restrict(conn); }));
}
