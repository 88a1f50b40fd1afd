// The Wave import through the built test host, as the import screen drives it.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "json.hpp"
#include "support/table_rows.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "../wave/export_files.hpp"

namespace {

// A new company, open in its own host, with a second way in: the tests change it through the
// host's commands and read the results straight from its database file. The home folder is
// declared before the host because the host is started from its path, and members are set up in
// this order.
struct Company {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};
  std::filesystem::path file;
  // Account ids by number, read once when the company is made, so accounts added later by an
  // import are missing. Looking up an unknown number with [] gives 0 and adds it.
  std::map<std::string, std::int64_t> ids;

  Company() {
    auto created = host.ok(
        "create_company",
        {{"name", "Northwind Trading"}, {"fiscalYearStartMonth", 1}, {"modules", {"sales_tax", "purchases", "sales"}}});
    file = home.path() / "data" / "ca.bexlor.accounting" / "companies" / created["file"].get<std::string>();
    host.ok("open_company", {{"file", created["file"]}});
    for (const auto& a : host.ok("list_accounts", Json::object())) ids[a["number"]] = a["id"];
  }
  // Only the accounting rows vary; the vendor and customer lists are the sample ones. A second
  // export needs another name, or it replaces the first.
  std::string write_export(const std::vector<export_files::Row>& rows, const std::string& name = "wave.zip") {
    auto path = home.path() / name;
    export_files::write_zip(path, export_files::sample_entries(export_files::accounting_csv(rows)));
    return path.string();
  }
  // Opens the file anew for each snapshot, so two snapshots can be compared to show that a command
  // wrote nothing in between.
  testing_support::TableRows tables() {
    auto conn = db::open(file);
    return conn ? testing_support::all_rows(*conn) : testing_support::TableRows{};
  }
  // A file that doesn't open and a query that fails both give -1, which no row count can equal.
  std::int64_t number(const std::string& sql) {
    auto conn = db::open(file);
    auto value = conn ? conn->query_int64(sql) : std::unexpected(Error::invalid("no file"));
    return value ? *value : -1;
  }
  // Debits less credits, so what the company owes comes out negative: 130.00 of tax collected is
  // -13000. An account with no lines gives 0 instead of null.
  std::int64_t balance(const std::string& account_number) {
    return number(
        "SELECT coalesce(sum(debit_cents - credit_cents), 0) FROM journal_lines l JOIN accounts a ON a.id "
        "= l.account_id WHERE a.number = '" +
        account_number + "'");
  }
};

// One account of the plan as the preview sends it. An account matched to the chart has an
// existingId and an empty newNumber; one to be created has a null id and the number it would get.
// The name appears twice because the plan starts out with Wave's own name as the new one.
Json account(const std::string& name, const std::string& group, const std::string& type, Json existing,
             const std::string& number, const std::string& chart_type, bool tax, std::int64_t balance, int lines) {
  return {{"waveName", name},        {"waveGroup", group}, {"waveType", type},          {"existingId", existing},
          {"newNumber", number},     {"newName", name},    {"accountType", chart_type}, {"salesTax", tax},
          {"balanceCents", balance}, {"lineCount", lines}};
}

TEST(WaveHost, APreviewGivesThePlanAndChangesNothing) {
  Company company;
  auto path = company.write_export(export_files::sample_rows());
  // Taken before the preview so that a write to any of the tables would show up.
  auto before = company.tables();
  Json preview = company.host.ok("wave_preview", {{"path", path}});
  EXPECT_EQ(company.tables(), before);
  auto& ids = company.ids;
  const std::string cash = "Cash and Bank", tax = "Sales Tax on Sales and Purchases";
  // Balances and line counts here take in the two transactions that will be left out. Chequing is
  // 5000.00 - 50.00 + 10.00 - 100.00 = 4860.00 over 4 lines, where the 10.00 is from T6. The
  // number for Meals is copied from the answer itself and checked at the end of the test.
  Json expected_accounts = Json::array({
      account("Accounts Receivable", "Asset", "System Receivable Invoice", ids["1100"], "", "asset", false, 113000, 1),
      account("Chequing", "Asset", cash, nullptr, "1001", "asset", false, 486000, 4),
      account("Visa Business", "Asset", cash, nullptr, "2410", "liability", false, -5000, 1),
      account("Accounts Payable", "Liability", "System Payable Bill", ids["2000"], "", "liability", false, -42600, 3),
      account("HST", "Liability", tax, ids["2100"], "", "liability", true, -5400, 3),
      account("Owner Investment", "Equity", "Business Owner Contribution", ids["3000"], "", "equity", false, -500000,
              1),
      account("Design Income", "Income", "Income", nullptr, "4010", "revenue", false, -100900, 2),
      account("Meals", "Expense", "Operating Expense", nullptr, preview["plan"]["accounts"][7]["newNumber"], "expense",
              false, 5000, 1),
      account("Office Supplies", "Expense", "Operating Expense", ids["6170"], "", "expense", false, 49000, 2),
  });
  // Of the eight sample transactions, T6 and T7 don't balance, which leaves 6. Granite is owed
  // 226.00 - 100.00 = 126.00, and Bolt Co has no balance because its only bill is left out, though
  // it still counts as a new vendor. New names are spelled as in the vendor and customer lists,
  // balances as in the transactions, and the two are matched without regard to case, É included.
  Json expected = {
      {"plan",
       {{"path", path}, {"accounts", expected_accounts}, {"deactivateUnused", true}, {"includeTransactions", true}}},
      {"notes",
       {"Wave has Visa Business under Cash and Bank, but it looks like a credit card, so it's set to come in as a "
        "liability: what you owe on it. Change it back to an asset if it isn't a credit card.",
        "HST is split three ways: tax charged on sales goes to GST/HST collected, tax paid on purchases to input tax "
        "credits, and payments to the CRA to GST/HST Payable.",
        "2 transaction(s) will be left out: 2024-02-03 \"Typo\" (its debits and credits don't match); 2024-02-05 "
        "\"Bolt order\" (its debits and credits don't match)."}},
      {"firstDate", "2024-01-05"},
      {"lastDate", "2024-02-10"},
      {"newTransactions", 6},
      {"alreadyImported", 0},
      {"newVendors", {"Granite Hardware", "Bolt Co"}},
      {"existingVendors", 0},
      {"newCustomers", {"ÉLAN Ltée"}},
      {"existingCustomers", 0},
      {"vendorBalances", {{{"name", "GRANITE HARDWARE"}, {"amountCents", 12600}}}},
      {"customerBalances", {{{"name", "élan ltée"}, {"amountCents", 113000}}}},
      {"otherEntries", 0},
  };
  EXPECT_EQ(preview, expected);
  // The free expense number is one the chart doesn't use.
  const std::string meals = preview["plan"]["accounts"][7]["newNumber"];
  EXPECT_TRUE(meals.starts_with("6")) << meals;
  EXPECT_EQ(company.number("SELECT count(*) FROM accounts WHERE number = '" + meals + "'"), 0);
}

TEST(WaveHost, AnImportPostsTheHistoryOnceAndANewerExportOnlyWhatIsNew) {
  Company company;
  auto path = company.write_export(export_files::sample_rows());
  Json plan = company.host.ok("wave_preview", {{"path", path}})["plan"];
  Json result = company.host.ok("wave_import", {{"plan", plan}});
  // Chequing, Visa Business, Design Income and Meals are created; the other five accounts of the
  // plan already have a match in the chart.
  EXPECT_EQ(result["accountsCreated"], 4);
  EXPECT_EQ(result["accountsMatched"], 5);
  EXPECT_GT(result["accountsDeactivated"].get<int>(), 0);
  EXPECT_EQ(result["entriesPosted"], 6);
  EXPECT_EQ(result["entriesSkipped"], 0);
  EXPECT_EQ(result["vendorsCreated"], 2);
  EXPECT_EQ(result["customersCreated"], 1);
  // One bill for the 126.00 still owed to Granite and one invoice for the 1130.00 owed by the
  // customer, not one for each bill or sale in the history.
  EXPECT_EQ(result["billsCreated"], 1);
  EXPECT_EQ(result["invoicesCreated"], 1);
  EXPECT_EQ(result["firstDate"], "2024-01-05");
  EXPECT_EQ(result["lastDate"], "2024-02-10");
  // The eleven fields checked above are the whole result, so a field added to it has to be added
  // here too.
  EXPECT_EQ(result.size(), 11u);

  // The sales tax split three ways: the sale to 2100, the bill to 2110, the remittance to 2120.
  EXPECT_EQ(company.balance("2100"), -13000);
  EXPECT_EQ(company.balance("2110"), 2600);
  // The three parts add up to -13000 + 2600 + 5000 = -5400, the single HST balance that the
  // preview showed.
  EXPECT_EQ(company.balance("2120"), 5000);
  // The opening bill and invoice are taken back out by the correcting entry.
  EXPECT_EQ(company.balance("1100"), 113000);
  // The history alone gives 100.00 - 226.00 = -126.00. If the opening bill still counted as well,
  // the debt would show twice, as -25200.
  EXPECT_EQ(company.balance("2000"), -12600);
  EXPECT_EQ(company.balance("3900"), 0);
  EXPECT_EQ(company.number("SELECT count(*) FROM journal_entries WHERE source = 'wave_opening' AND date = "
                           "'2024-02-10' AND memo = 'Unpaid bills and invoices from Wave, already in the imported "
                           "history'"),
            1);
  EXPECT_EQ(company.number("SELECT count(*) FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id WHERE "
                           "e.source = 'wave_opening'"),
            4);
  // Each imported transaction has a row that ties Wave's id to the entry posted for it. T6 and T7
  // have none, and the total count that follows rules out rows for anything else.
  EXPECT_EQ(company.number("SELECT count(*) FROM wave_imports w JOIN journal_entries e ON e.id = w.journal_entry_id "
                           "WHERE e.source = 'manual' AND w.transaction_id IN ('T1','T2','T3','T4','T5','T8')"),
            6);
  EXPECT_EQ(company.number("SELECT count(*) FROM wave_imports"), 6);

  // The same export again adds nothing.
  auto after_first = company.tables();
  Json again = company.host.ok("wave_preview", {{"path", path}});
  EXPECT_EQ(again["newTransactions"], 0);
  EXPECT_EQ(again["alreadyImported"], 6);
  EXPECT_EQ(again["newVendors"], Json::array());
  EXPECT_EQ(again["existingVendors"], 2);
  EXPECT_EQ(again["existingCustomers"], 1);
  // With no balances left to set up, importing this plan can't create the opening bill and invoice
  // a second time.
  EXPECT_EQ(again["vendorBalances"], Json::array());
  EXPECT_EQ(again["customerBalances"], Json::array());
  EXPECT_EQ(again["otherEntries"], 2);  // the opening bill and invoice, not the correcting entry
  // The first preview proposed deactivating unused accounts; once a history has been imported, the
  // plan no longer does.
  EXPECT_EQ(again["plan"]["deactivateUnused"], false);
  Json second = company.host.ok("wave_import", {{"plan", again["plan"]}});
  EXPECT_EQ(second["entriesPosted"], 0);
  EXPECT_EQ(second["entriesSkipped"], 6);
  EXPECT_EQ(second["vendorsCreated"], 0);
  EXPECT_EQ(second["billsCreated"], 0);
  auto after_second = company.tables();
  after_second["accounts"] = after_first["accounts"];  // re-activation only; the rows are the same
  EXPECT_EQ(after_second, after_first);

  // A newer export: only its new transaction is posted, and no openings are set up again.
  auto rows = export_files::sample_rows();
  // T9 is a balanced sale of 226.00 to a customer who is in no customer list, so the name has to
  // come from the transaction itself.
  rows.push_back({"T9", "2024-03-01", "March sale", "", "226.00", "", "New Client", "", "Asset",
                  "System Receivable Invoice", "Accounts Receivable", ""});
  rows.push_back(
      {"T9", "2024-03-01", "", "", "", "226.00", "New Client", "", "Income", "Income", "Design Income", "4010"});
  auto newer = company.write_export(rows, "newer.zip");
  Json third_plan = company.host.ok("wave_preview", {{"path", newer}});
  EXPECT_EQ(third_plan["newTransactions"], 1);
  EXPECT_EQ(third_plan["newCustomers"], Json::array({"New Client"}));
  Json third = company.host.ok("wave_import", {{"plan", third_plan["plan"]}});
  EXPECT_EQ(third["entriesPosted"], 1);
  EXPECT_EQ(third["entriesSkipped"], 6);
  EXPECT_EQ(third["customersCreated"], 1);
  // New Client owes 226.00 after T9, yet no invoice is made: only the first import set up unpaid
  // balances.
  EXPECT_EQ(third["invoicesCreated"], 0);
  EXPECT_EQ(company.number("SELECT count(*) FROM wave_imports"), 7);
}

TEST(WaveHost, ATransactionInTheLockedPeriodFailsTheImportAndLeavesEverything) {
  Company company;
  auto path = company.write_export(export_files::sample_rows());
  Json plan = company.host.ok("wave_preview", {{"path", path}})["plan"];
  // The lock is set after the preview, so the plan is sound and the import itself has to notice
  // it. T1 to T4 fall in the locked period and T5 to T8 after it; the error names the earliest.
  company.host.ok("set_locked_through", {{"date", "2024-01-31"}});
  auto before = company.tables();
  Json answer = company.host.invoke("wave_import", {{"plan", plan}});
  ASSERT_TRUE(answer.contains("err")) << answer.dump();
  const std::string message = answer["err"];
  // The line break in the sample description has become a space, which keeps the message on one
  // line.
  EXPECT_TRUE(
      message.starts_with("Wave transaction on 2024-01-05 (Owner's investment, \"seed\" money first): The "
                          "books are locked through 2024-01-31"))
      << message;
  // The snapshot was taken after the lock was set, so it must match in full: accounts, vendors and
  // customers that the import would have added are absent too.
  EXPECT_EQ(company.tables(), before);
}

TEST(WaveHost, APlanThatIsntOneIsRefusedBeforeAnyWork) {
  Company company;
  auto before = company.tables();
  // This plan has no accounts and no includeTransactions, and its file doesn't exist either.
  Json answer = company.host.invoke("wave_import", {{"plan", {{"path", "x.zip"}, {"deactivateUnused", false}}}});
  EXPECT_TRUE(answer.contains("err"));
  answer = company.host.invoke("wave_preview", {{"path", (company.home.path() / "none.txt").string()}});
  EXPECT_EQ(
      answer["err"],
      "Choose the .zip that Wave's \"Export all transactions as CSV\" downloads, or the accounting.csv inside it.");
  EXPECT_EQ(company.tables(), before);
}

}  // namespace
