// The QuickBooks import through the built test host, as the import screen drives it.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "json.hpp"
#include "support/table_rows.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "../quickbooks/report_files.hpp"

namespace {

// Holds one company on disk with two ways in: commands go through `host`, while `file` lets a test
// open the same database directly. A test writes the reports with `all_files`, previews them,
// passes the plan through `typed` and imports it, with `tables` giving snapshots to compare before
// and after. `home` comes first because the host is started on its path.
struct Company {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};
  report_files::Files files;
  std::filesystem::path file;

  explicit Company(const std::string& province, std::vector<std::string> modules = {"purchases", "payroll"}) {
    auto created =
        host.ok("create_company", {{"name", "Northwind Trading"}, {"fiscalYearStartMonth", 1}, {"modules", modules}});
    // The host answers with a file name alone, so the full path under its data directory is built
    // here.
    file = home.path() / "data" / "ca.bexlor.accounting" / "companies" / created["file"].get<std::string>();
    {
      // The province is written straight into the database. The inner block closes this connection
      // before the host opens the company. A constructor can't use `ASSERT_TRUE`, hence
      // `EXPECT_TRUE`.
      auto conn = db::open(file);
      EXPECT_TRUE(conn && conn->execute("UPDATE company_info SET province = ?1 WHERE id = 1", province));
    }
    host.ok("open_company", {{"file", created["file"]}});
  }
  // Writes the five reports and returns their paths under the keys `quickbooks_preview` takes; the
  // command is given paths, not contents.
  Json all_files() {
    return {{"accountList", files.write("Account List.csv", report_files::account_list()).string()},
            {"trialBalance", files.write("Trial Balance.csv", report_files::trial_balance()).string()},
            {"vendors", files.write("Vendor Contact List.csv", report_files::vendors()).string()},
            {"unpaidBills", files.write("Unpaid Bills.csv", report_files::unpaid_bills()).string()},
            {"employees", files.write("Employee Details.csv", report_files::employees()).string()}};
  }
  // Reads the rows over a connection of its own instead of asking the host, so a comparison
  // doesn't depend on what the commands choose to report.
  testing_support::TableRows tables() {
    auto conn = db::open(file);
    return conn ? testing_support::all_rows(*conn) : testing_support::TableRows{};
  }
  // What the screen sends once every row has a type.
  static Json typed(Json plan) {
    // Rows matched to an existing account or already typed are left alone. With these reports that
    // leaves Mystery and Loan from Bank, which become liabilities. The plan is taken by value, so
    // the caller's preview stays untyped and can be used again.
    for (auto& row : plan["accounts"])
      if (row["existingId"].is_null() && row["accountType"] == "") row["accountType"] = "liability";
    return plan;
  }
};

TEST(QuickbooksHost, APreviewGivesThePlanAndChangesNothing) {
  Company company("NS");
  // Taken before the preview, so that any row it wrote would show up in the comparison.
  auto before = company.tables();
  Json preview = company.host.ok("quickbooks_preview", {{"files", company.all_files()}});
  EXPECT_EQ(company.tables(), before);

  std::map<std::string, std::int64_t> ids;
  // Ids are looked up by account number, so the expected plan doesn't depend on the order in which
  // the accounts were created.
  for (const auto& a : company.host.ok("list_accounts", Json::object())) ids[a["number"]] = a["id"];
  // Debit balances are positive and credit balances negative, and the column adds up to 0. A row
  // matched to an existing account carries its id and no new number; a new one has a null id and a
  // proposed number. Where the type is unknown, both the type and the number stay blank until
  // someone chooses. `qbType` keeps the report's own text, and is null for Loan from Bank, which
  // has none.
  Json expected_accounts = Json::array({
      {{"qbName", "Bank:1010 Chequing"},
       {"qbType", "Bank"},
       {"existingId", ids["1010"]},
       {"newNumber", ""},
       {"newName", "Chequing"},
       {"accountType", "asset"},
       {"balanceCents", 1200000}},
      {{"qbName", "Accounts Payable (A/P)"},
       {"qbType", "Accounts payable (A/P)"},
       {"existingId", ids["2000"]},
       {"newNumber", ""},
       {"newName", "Accounts Payable (A/P)"},
       {"accountType", "liability"},
       {"balanceCents", -150000}},
      {{"qbName", "Undeposited Funds"},
       {"qbType", "Other Current Assets"},
       {"existingId", ids["1000"]},
       {"newNumber", ""},
       {"newName", "Undeposited Funds"},
       {"accountType", "asset"},
       {"balanceCents", 0}},
      {{"qbName", "Owner's Equity"},
       {"qbType", "Equity"},
       {"existingId", nullptr},
       {"newNumber", "3050"},
       {"newName", "Owner's Equity"},
       {"accountType", "equity"},
       {"balanceCents", -800000}},
      {{"qbName", "Consulting Income"},
       {"qbType", "Income"},
       {"existingId", nullptr},
       {"newNumber", "4010"},
       {"newName", "Consulting Income"},
       {"accountType", "revenue"},
       {"balanceCents", -200000}},
      {{"qbName", "Office Expenses:Printing, Copying"},
       {"qbType", "Expenses"},
       {"existingId", nullptr},
       {"newNumber", "6030"},
       {"newName", "Printing, Copying"},
       {"accountType", "expense"},
       {"balanceCents", 50000}},
      {{"qbName", "Mystery"},
       {"qbType", "Unknown type"},
       {"existingId", nullptr},
       {"newNumber", ""},
       {"newName", "Mystery"},
       {"accountType", ""},
       {"balanceCents", 0}},
      {{"qbName", "Loan from Bank"},
       {"qbType", nullptr},
       {"existingId", nullptr},
       {"newNumber", ""},
       {"newName", "Loan from Bank"},
       {"accountType", ""},
       {"balanceCents", -100000}},
  });
  EXPECT_EQ(preview["plan"]["accounts"], expected_accounts);
  EXPECT_EQ(preview["plan"]["cutOffDate"], "2024-12-31");
  // The signed balance of -150000 is split into two columns here, giving a credit of 150000 and a
  // debit of 0.
  EXPECT_EQ(preview["plan"]["openingLines"][1],
            (Json{{"qbName", "Accounts Payable (A/P)"}, {"debitCents", 0}, {"creditCents", 150000}}));
  // Payment terms arrive as a number of days, and details the report doesn't supply are null, not
  // empty strings.
  EXPECT_EQ(preview["plan"]["vendors"][0], (Json{{"name", "Acme Supply"},
                                                 {"contactName", "Ann Acme"},
                                                 {"email", "orders@acme.ca"},
                                                 {"phone", "(902) 555-0147"},
                                                 {"addressLine1", "12 Main St"},
                                                 {"city", "Halifax"},
                                                 {"province", "NS"},
                                                 {"postalCode", "B3H 1A1"},
                                                 {"accountNumber", nullptr},
                                                 {"taxNumber", nullptr},
                                                 {"termsDays", 15},
                                                 {"notes", nullptr}}));
  // A negative open amount is kept as it is, here -5000 for $50.00 in the company's favour. The
  // missing bill number becomes null.
  EXPECT_EQ(preview["plan"]["bills"][2], (Json{{"vendor", "Bolt Hardware"},
                                               {"billNumber", nullptr},
                                               {"billDate", "2024-12-10"},
                                               {"dueDate", "2024-12-10"},
                                               {"amountCents", -5000}}));
  // The plan still carries the full address and birth date; the import test below shows what the
  // employee list gives afterwards.
  EXPECT_EQ(preview["plan"]["employees"][0], (Json{{"firstName", "Jane"},
                                                   {"lastName", "Doe"},
                                                   {"email", "jane@example.ca"},
                                                   {"phone", "902-555-0111"},
                                                   {"addressLine1", "4 Oak Ave"},
                                                   {"city", "Toronto"},
                                                   {"province", "ON"},
                                                   {"postalCode", "M5V 2T6"},
                                                   {"hireDate", "2021-03-01"},
                                                   {"birthDate", "1988-07-04"}}));
  EXPECT_EQ(preview["plan"]["payFrequency"], "biweekly");
  EXPECT_EQ(preview["plan"]["deactivateUnused"], true);
  // The notes are compared as a list, so their order matters as well as their wording.
  EXPECT_EQ(preview["notes"],
            (Json{"QuickBooks account type \"Unknown type\" (Mystery) wasn't recognized; choose its type.",
                  "2 account(s) in the trial balance weren't in the Account List; choose where each goes.",
                  "1 inactive employee(s) in the employee list were left out."}));
  // These counts describe the open company, not the reports. It is new, so nothing is there yet.
  EXPECT_EQ(preview["existingVendors"], 0);
  EXPECT_EQ(preview["existingEntries"], 0);
  EXPECT_EQ(preview["alreadyImported"], false);
  // True because the fixture turns payroll on by default.
  EXPECT_EQ(preview["payrollEnabled"], true);
}

TEST(QuickbooksHost, AnImportPostsTheOpeningEntryAndEmployeesInReducedForm) {
  Company company("ON");
  Json preview = company.host.ok("quickbooks_preview", {{"files", company.all_files()}});
  Json result =
      company.host.ok("quickbooks_import", {{"plan", Company::typed(preview["plan"])}, {"today", "2025-01-06"}});
  // The 5 created and 3 matched accounts cover all 8 rows of the plan; the two typed by `typed`
  // are among those created.
  EXPECT_EQ(result["accountsCreated"], 5);
  EXPECT_EQ(result["accountsMatched"], 3);
  EXPECT_EQ(result["vendorsCreated"], 3);
  EXPECT_EQ(result["billsCreated"], 4);
  EXPECT_EQ(result["employeesCreated"], 2);

  Json entry = company.host.ok("get_journal_entry", {{"id", result["openingEntryId"]}});
  // The entry is dated at the cut-off date, not at the `today` sent with the import.
  EXPECT_EQ(entry["date"], "2024-12-31");
  EXPECT_EQ(entry["memo"], "Opening balances from QuickBooks");
  EXPECT_EQ(entry["source"], "quickbooks");
  std::vector<std::string> lines;
  // Each line is flattened to "number description debit/credit", so a failure prints readable
  // text.
  for (const auto& line : entry["lines"])
    lines.push_back(line["accountNumber"].get<std::string>() + " " + line["description"].get<std::string>() + " " +
                    std::to_string(line["debitCents"].get<std::int64_t>()) + "/" +
                    std::to_string(line["creditCents"].get<std::int64_t>()));
  // Both sides come to 1250000. The two accounts with a zero balance, Undeposited Funds and
  // Mystery, get no line. Loan from Bank had no number in the plan and is given 2020 during the
  // import.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1010 Bank:1010 Chequing 1200000/0",
                       "3900 Accounts Payable (A/P) 0/150000",  // with bills, payables come from the bills
                       "3050 Owner's Equity 0/800000",
                       "4010 Consulting Income 0/200000",
                       "6030 Office Expenses:Printing, Copying 50000/0",
                       "2020 Loan from Bank 0/100000",
                   }));
  // Accounts Payable equals the open bills.
  Json aging = company.host.ok("payables_aging", {{"asOf", "2024-12-31"}});
  // The open bills, less the negative one, add up to the 150000 payable in the trial balance
  // report, so the subledger and the ledger agree.
  EXPECT_EQ(aging["totalCents"], 150000);
  EXPECT_EQ(aging["ledgerBalanceCents"], 150000);
  Json tb = company.host.ok("trial_balance", {{"asOf", "2024-12-31"}});
  std::map<std::string, Json> by_number;
  for (const auto& line : tb["lines"]) by_number[line["number"]] = line;
  EXPECT_EQ(by_number["2000"]["creditCents"], 150000);
  // The opening entry credits 3900 with 150000 and the bills debit it by the same amount, so it
  // nets to zero and drops out of the report. `count` is used because `[]` would add the missing
  // key.
  EXPECT_EQ(by_number.count("3900"), 0u);  // the bills' debits make up its credit

  Json employees = company.host.ok("list_employees", Json::object());
  // Stops here on a wrong count; with an empty list the loop below would check nothing and pass.
  ASSERT_EQ(employees.size(), 2u);
  for (const auto& e : employees) {
    // The employee report puts Jane in Toronto, ON, and this company is set to ON too, yet the
    // list gives NS and no city: the address isn't carried over.
    EXPECT_EQ(e["province"], "NS");
    EXPECT_TRUE(e["city"].is_null());
  }

  // The same plan is sent a second time. It is refused because of the opening balances already in
  // the company, so a repeat can't double them.
  Json again =
      company.host.invoke("quickbooks_import", {{"plan", Company::typed(preview["plan"])}, {"today", "2025-01-06"}});
  EXPECT_EQ(again, (Json{{"err", "Opening balances have already been imported from QuickBooks into this company."}}));
}

TEST(QuickbooksHost, APlanFailingAtItsLastStepLeavesEveryTable) {
  Company company("NS");
  Json preview = company.host.ok("quickbooks_preview", {{"files", company.all_files()}});
  Json plan = Company::typed(preview["plan"]);
  // There is no month 13, so the date has the right shape but is invalid. It sits on the second
  // employee, so the failure comes late in the plan, after the accounts, vendors and bills.
  plan["employees"][1]["hireDate"] = "2025-13-01";
  auto before = company.tables();
  Json failed = company.host.invoke("quickbooks_import", {{"plan", plan}, {"today", "2025-01-06"}});
  // The error starts with the employee's name, so the user can tell which row to correct.
  EXPECT_EQ(failed, (Json{{"err", "Sam Lee: Hire date: enter a valid date."}}));
  // The accounts, vendors, bills and first employee in the plan must leave no rows behind: the
  // import goes in whole or not at all.
  EXPECT_EQ(company.tables(), before);
}

}  // namespace
