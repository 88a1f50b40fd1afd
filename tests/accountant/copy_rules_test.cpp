/*
 * Checks which commands still work once a client's books are opened as an accountant's copy. The
 * fixture plays both sides: one host makes a package, a second opens it and then opens the company
 * file it yields. Later commands go to that second host, where the entry's place relative to the
 * ids stamped at handover decides whether it may change, and a row in accountant_sent locks it
 * again. Refusals are compared by their exact text, while direct SQL sets up states by hand.
 */
#include "accountant/copy_base.hpp"
#include "accountant/own_entry.hpp"
#include "accountant/books.hpp"

using namespace accountant_tests;

namespace {

const std::string client_entry_message =
    "This entry is in your client's books, so it can't be changed in your copy. Add a correcting entry instead, then "
    "send it to your client.";
const std::string sent_entry_message =
    "You've already sent this entry to your client, so it can't be changed. Add a correcting entry instead.";

// The client's books (entries 1 and 2) sent as a package and opened on the accountant's side.
struct CopyFixture {
  Host client;
  Host accountant;
  std::string file;

  // The steps depend on each other: the package has to be written before it can be opened, and
  // opening it only yields a file name, so open_company must follow before commands act on the
  // copy. The two client entries take ids 1 and 2, which the tests rely on.
  CopyFixture() {
    client_books(client, "Maple & Co. Ltd", 2, {"purchases", "sales"});
    client.ok("make_accountant_package", {{"path", (client.temp / "books.zip").string()}});
    accountant.ok("set_accountant_profile", {{"profile", {{"name", "Ada"}}}});
    file = accountant.ok("open_accountant_package", {{"path", (client.temp / "books.zip").string()}})["file"];
    accountant.ok("open_company", {{"file", file}});
  }
  // Runs SQL straight on the open company's connection, past the checks the commands make, so a
  // test can create a state by hand.
  Status exec(const std::string& sql) {
    return accountant.state.with_conn([&](db::Connection& conn) { return conn.exec(sql); });
  }
};

}  // namespace

TEST(CopyIdentity, AnOrdinaryFileIsNoCopyAndEveryEntryMayChange) {
  Host host;
  auto conn = company_tests::plain(host.companies() / client_books(host, "Plain Books"));
  EXPECT_FALSE(*accountant::is_copy(conn));
  EXPECT_EQ(*accountant::copy_base(conn), std::nullopt);
  EXPECT_TRUE(accountant::check_own_entry(conn, 1));
  EXPECT_EQ(host.ok("current_company")["accountantCopy"], nullptr);

  // Copy details without base ids: everything counts as the accountant's own.
  ASSERT_TRUE(conn.exec("UPDATE company_info SET copy_id = 'abc'"));
  // Setting copy_id alone turns the file into a copy; the other copy columns aren't needed for
  // that.
  EXPECT_TRUE(*accountant::is_copy(conn));
  auto base = *accountant::copy_base(conn);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->copy_id, "abc");
  // Base ids that were not set read as 0. Entry 1 is above 0, so the ownership check below lets it
  // change.
  EXPECT_EQ(base->base_entry_id, 0);
  EXPECT_EQ(base->base_account_id, 0);
  EXPECT_TRUE(accountant::check_own_entry(conn, 1));

  // Without a company_info row the answers are still "no copy" and "no base", not errors:
  // dereferencing the results relies on that.
  ASSERT_TRUE(conn.exec("DELETE FROM company_info"));
  EXPECT_FALSE(*accountant::is_copy(conn));
  EXPECT_EQ(*accountant::copy_base(conn), std::nullopt);
}

TEST(CopyIdentity, OnlyTheAccountantsUnsentEntriesMayChange) {
  CopyFixture f;
  auto& host = f.accountant;
  // Entry 2 is the last one the client sent, so this tests the upper edge of the locked range;
  // entry 1 below covers the rest.
  EXPECT_EQ(host.error("update_journal_entry", {{"id", 2}, {"entry", entry(host, "2026-01-11", 5)}}),
            client_entry_message);
  EXPECT_EQ(host.error("void_journal_entry", {{"id", 1}}), client_entry_message);

  auto own = post(host, "2026-02-01", 700, "Accrual");
  // Numbering goes on after the client's entries 1 and 2, so the first entry posted in the copy
  // gets id 3, just past the edge.
  EXPECT_EQ(own, 3);
  host.ok("update_journal_entry", {{"id", own}, {"entry", entry(host, "2026-02-01", 800, "Accrual revised")}});
  host.ok("void_journal_entry", {{"id", own}});
  auto sent = post(host, "2026-02-02", 900, "Depreciation");
  post(host, "2026-02-03", 100, "Unsent");
  // Stands in for sending: this row alone turns an editable entry into a locked one, with a
  // message different from the one for client entries.
  ASSERT_TRUE(f.exec("INSERT INTO accountant_sent (journal_entry_id) VALUES (" + std::to_string(sent) + ")"));
  EXPECT_EQ(host.error("update_journal_entry", {{"id", sent}, {"entry", entry(host, "2026-02-02", 5)}}),
            sent_entry_message);
  EXPECT_EQ(host.error("void_journal_entry", {{"id", sent}}), sent_entry_message);

  // Adding an account is accepted in a copy, unlike the changes to existing accounts refused in
  // the next test.
  host.ok("create_account", {{"account", {{"number", "6999"}, {"name", "Adjustments"}, {"type", "expense"}}}});
  auto info = host.ok("current_company")["accountantCopy"];
  // Three entries were posted here. The voided one is left out of both counts, so the sent and the
  // unsent one give 2, and only the last is still unsent.
  EXPECT_EQ(info["ownEntries"], 2);
  EXPECT_EQ(info["unsentEntries"], 1);
}

TEST(CopyIdentity, EveryOtherWriteIsRefusedAndChangesNothingWhileReportsWork) {
  CopyFixture f;
  auto& host = f.accountant;
  auto cash = account_id(host, "1000");
  // Takes a snapshot of the open copy's rows. The declared return type wraps them in a Result,
  // which is why both snapshots are checked before they are dereferenced.
  auto books = [&] {
    return host.state.with_conn(
        [](db::Connection& conn) -> Result<testing_support::TableRows> { return company_tests::all_rows(conn); });
  };
  auto rows_before = books();

  // The arguments use real account ids and filled-in fields, so the copy message is expected where
  // the same call could make sense in ordinary books.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"update_company_details", {{"details", {{"name", "X"}, {"fiscalYearStartMonth", 1}}}}},
      {"finish_setup", Json::object()},
      {"set_modules", {{"modules", Json::array({"sales"})}}},
      {"set_locked_through", {{"date", "2026-01-31"}}},
      {"set_account_active", {{"accountId", account_id(host, "6100")}, {"active", false}}},
      {"set_account_gifi", {{"accountId", cash}, {"gifiCode", "1001"}}},
      {"set_account_t2125", {{"accountId", cash}, {"line", nullptr}}},
      {"start_reconciliation",
       {{"accountId", account_id(host, "1010")},
        {"statement", {{"statementDate", "2026-01-31"}, {"statementBalanceCents", 0}}}}},
      {"create_recurring",
       {{"input",
         {{"memo", "Rent"},
          {"frequency", "monthly"},
          {"startDate", "2026-02-01"},
          {"endDate", nullptr},
          {"lines", entry(host, "2026-02-01", 100)["lines"]}}}}},
      {"back_up_company", Json::object()},
      {"save_vendor", {{"vendor", {{"name", "Acme"}, {"termsDays", 30}, {"isActive", true}}}}},
      {"save_customer", {{"customer", {{"name", "Acme"}, {"termsDays", 30}, {"isActive", true}}}}},
  };
  for (const auto& [name, args] : refused) EXPECT_EQ(host.error(name, args), copy_message) << name;
  auto rows_after = books();
  ASSERT_TRUE(rows_before && rows_after);
  // Comparing the rows catches a command that reports a refusal after it has already written
  // something.
  EXPECT_EQ(*rows_before, *rows_after);

  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"trial_balance", {{"asOf", "2026-12-31"}}},
           {"balance_sheet", {{"asOf", "2026-12-31"}}},
           {"profit_and_loss", {{"from", "2026-01-01"}, {"to", "2026-12-31"}}},
           {"general_ledger", {{"from", "2026-01-01"}, {"to", "2026-12-31"}, {"accountId", nullptr}}},
           {"gifi_report", {{"from", "2026-01-01"}, {"to", "2026-12-31"}}},
           {"t2125_report", {{"from", "2026-01-01"}, {"to", "2026-12-31"}}},
           {"list_journal_entries", {{"from", "2026-01-01"}, {"to", "2026-12-31"}}},
           {"list_accounts", Json::object()},
           {"list_vendors", {{"today", "2026-12-31"}}},
           {"list_bills", Json::object()}})
    host.ok(name, args);
  // The total is the client's two entries alone, 30.00, as nothing was posted in this copy.
  EXPECT_EQ(host.ok("trial_balance", {{"asOf", "2026-12-31"}})["totalDebitCents"], 3000);
  EXPECT_TRUE(f.exec("PRAGMA foreign_keys"));
}
