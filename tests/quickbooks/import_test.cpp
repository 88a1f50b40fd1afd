// Preview and import against real company files: the plan the reports give, the opening entry,
// the bills and employees, and every refusal leaving the books as they were.
#include <gtest/gtest.h>

#include <functional>

#include "modules/modules.hpp"
#include "quickbooks/plan.hpp"
#include "report_files.hpp"
#include "support/company_file.hpp"
#include "support/table_rows.hpp"

namespace {

using quickbooks::ImportFiles;
using quickbooks::Plan;
using testing_support::failure;

// Joins a company file with a directory for the reports, so the paths handed to preview last as
// long as the books do.
struct Books : testing_support::CompanyFile {
  report_files::Files files;
  // The slots are positional: account list, trial balance, vendors, unpaid bills, employees. Tests
  // that leave a report out pass {} or std::nullopt in its place, or stop early.
  ImportFiles all() {
    return {files.write("Account List.csv", report_files::account_list()).string(),
            files.write("Trial Balance.csv", report_files::trial_balance()).string(),
            files.write("Vendors.csv", report_files::vendors()).string(),
            files.write("Unpaid Bills.csv", report_files::unpaid_bills()).string(),
            files.write("Employees.csv", report_files::employees()).string()};
  }
  // Sets the province, which decides the form employees are stored in. A failed ASSERT here ends
  // only this helper, not the calling test.
  void company(const std::string& province) {
    ASSERT_EQ(conn.execute("INSERT INTO company_info (id, name, province) VALUES (1, 'Northwind', ?1)", province), 1);
  }
  // Without payroll, preview drops the employees and leaves a note instead.
  void payroll_on() { ASSERT_TRUE(modules::set_enabled(conn, {"sales_tax", "purchases", "payroll"})); }
  // A refusal is recorded as a test failure and an empty Preview is returned, so the caller can
  // carry on without dereferencing an error.
  quickbooks::Preview preview(const ImportFiles& f) {
    auto p = quickbooks::preview(conn, f);
    EXPECT_TRUE(p) << failure(p);
    return p ? *p : quickbooks::Preview{};
  }
  // The plan as the user finishes it: a type for every untyped row.
  Plan ready(Plan plan) {
    // Only rows with neither an existing account nor a type are filled in. With the sample reports
    // those are Mystery, whose type isn't recognized, and Loan from Bank, which has none.
    for (auto& row : plan.accounts)
      if (!row.existing_id && row.account_type.empty()) row.account_type = "liability";
    return plan;
  }
  // Debits minus credits, so a credit balance is negative: 1,500.00 Cr gives -150000. COALESCE
  // turns the NULL sum of an account without lines into 0, so a zero here can also mean nothing
  // was posted.
  std::int64_t balance(const std::string& number) {
    return count(
        "SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l JOIN accounts a ON "
        "a.id = l.account_id WHERE a.number = '" +
        number + "'");
  }
};

// The reference points into the plan passed in, which must outlive it. A missing name throws, so
// the test fails with that name rather than using a row that isn't there.
const quickbooks::AccountMap& row_named(const Plan& plan, const std::string& qb_name) {
  for (const auto& row : plan.accounts)
    if (row.qb_name == qb_name) return row;
  throw std::runtime_error("no row " + qb_name);
}

TEST(QuickbooksPreview, TheReportsGiveThePlanAndNotes) {
  Books books;
  books.payroll_on();
  // Compared again right after the preview, to show that it wrote nothing.
  auto before = testing_support::all_rows(books.conn);
  auto p = books.preview(books.all());
  EXPECT_EQ(testing_support::all_rows(books.conn), before);

  const Plan& plan = p.plan;
  EXPECT_EQ(plan.cut_off_date, "2024-12-31");
  // The number inside the QuickBooks name, 1010, is also the number of the account it is matched
  // to.
  EXPECT_EQ(row_named(plan, "Bank:1010 Chequing").existing_id, books.account("1010"));
  EXPECT_EQ(row_named(plan, "Bank:1010 Chequing").balance_cents, 1200000);
  // Neither this row nor Undeposited Funds carries a number in the report, yet both are mapped to
  // accounts already in the books.
  EXPECT_EQ(row_named(plan, "Accounts Payable (A/P)").existing_id, books.account("2000"));
  EXPECT_EQ(row_named(plan, "Undeposited Funds").existing_id, books.account("1000"));
  const auto& equity = row_named(plan, "Owner's Equity");
  EXPECT_EQ(equity.existing_id, std::nullopt);
  // Taken from the report's Account # column. Consulting Income has no number there, so the
  // preview proposes 4010 for it.
  EXPECT_EQ(equity.new_number, "3050");
  EXPECT_EQ(equity.account_type, "equity");
  EXPECT_EQ(row_named(plan, "Consulting Income").new_number, "4010");
  // The new name is only the part after the colon, and the comma inside the quoted cell survives.
  EXPECT_EQ(row_named(plan, "Office Expenses:Printing, Copying").new_name, "Printing, Copying");
  const auto& loan = row_named(plan, "Loan from Bank");
  // The loan appears only in the trial balance, so there is no QuickBooks type to map and the user
  // has to choose one. Its 1,000.00 credit shows as -100000 cents.
  EXPECT_EQ(loan.qb_type, std::nullopt);
  EXPECT_EQ(loan.account_type, "");
  EXPECT_EQ(loan.balance_cents, -100000);
  // The trial balance has seven account rows; Zero Account nets to nothing and gets no line.
  EXPECT_EQ(plan.opening_lines.size(), 6u);
  // Only the vendor list's own two. Cedar Services, known just from a bill, isn't planned here and
  // is created when the plan is applied.
  EXPECT_EQ(plan.vendors.size(), 2u);
  EXPECT_EQ(plan.vendors[0].email, "orders@acme.ca");
  EXPECT_EQ(plan.bills.size(), 4u);
  // Bolt's vendor credit is printed as a positive 50.00 and turned negative by its type. The four
  // bills then come to 1,000 + 400 - 50 + 150 = 1,500.00, equal to the payables balance.
  EXPECT_EQ(plan.bills[2].amount_cents, -5000);
  ASSERT_EQ(plan.employees.size(), 2u);
  // None of the reports carries a pay frequency, so this is the preview's own choice.
  EXPECT_EQ(plan.pay_frequency, "biweekly");
  EXPECT_TRUE(plan.deactivate_unused);
  EXPECT_EQ(p.notes, (std::vector<std::string>{
                         "QuickBooks account type \"Unknown type\" (Mystery) wasn't recognized; choose its type.",
                         "2 account(s) in the trial balance weren't in the Account List; choose where each goes.",
                         "1 inactive employee(s) in the employee list were left out.",
                     }));
  EXPECT_EQ(p.existing_entries, 0);
  EXPECT_FALSE(p.already_imported);
  EXPECT_TRUE(p.payroll_enabled);
}

TEST(QuickbooksPreview, ListsAloneAndWhatIsAlreadyInTheBooks) {
  Books books;
  ASSERT_TRUE(books.conn.execute("INSERT INTO vendors (name) VALUES ('  ACME supply')"));
  // The name left in the books differs from the report's Acme Supply only in case. It still counts
  // as existing, so just Bolt Hardware is planned.
  ASSERT_TRUE(books.conn.execute("UPDATE vendors SET name = 'ACME supply'"));
  auto p = books.preview({std::nullopt, std::nullopt, books.files.write("v.csv", report_files::vendors()).string()});
  EXPECT_EQ(p.plan.cut_off_date, std::nullopt);
  EXPECT_TRUE(p.plan.accounts.empty() && p.plan.opening_lines.empty() && p.plan.bills.empty());
  ASSERT_EQ(p.plan.vendors.size(), 1u);
  EXPECT_EQ(p.plan.vendors[0].name, "Bolt Hardware");
  EXPECT_EQ(p.existing_vendors, 1);
  EXPECT_FALSE(p.already_imported);
  // No accounts section on the screen: nothing may be deactivated.
  EXPECT_FALSE(p.plan.deactivate_unused);

  // Payroll was not turned on for these books, so the list is read but the plan holds no
  // employees.
  auto employees = books.preview({{}, {}, {}, {}, books.files.write("e.csv", report_files::employees()).string()});
  EXPECT_TRUE(employees.plan.employees.empty());
  EXPECT_EQ(employees.notes.back(), "Turn on Payroll under Settings → Features to import employees.");
  EXPECT_EQ(failure(quickbooks::preview(books.conn, {})), "Choose at least one QuickBooks report to import.");
}

TEST(QuickbooksPreview, UnpaidBillsThatDontMatchPayables) {
  Books books;
  std::string bills = report_files::unpaid_bills();
  // The first 150.00 in the text is Cedar's bill. Changing it gives 1,000 + 400 - 50 + 100 =
  // 1,450.00 while the report's TOTAL row still says 1,500.00, so the figure in the note must come
  // from adding up the bills.
  bills.replace(bills.find("150.00"), 6, "100.00");
  auto p = books.preview({{},
                          books.files.write("tb.csv", report_files::trial_balance()).string(),
                          {},
                          books.files.write("b.csv", bills).string()});
  // Without the Account List no row is typed as payables: the trial balance shows none.
  EXPECT_EQ(p.notes.back(),
            "The unpaid bills add up to $1,450.00, but Accounts Payable in the trial balance is $0.00. Check both "
            "reports are as of the same date.");
  // The same two reports with the Account List added: Accounts Payable now has its type, so the
  // note quotes 1,500.00 instead of zero.
  auto typed = books.preview({books.files.write("al.csv", report_files::account_list()).string(),
                              books.files.write("tb.csv", report_files::trial_balance()).string(),
                              {},
                              books.files.write("b.csv", bills).string()});
  EXPECT_EQ(typed.notes.back(),
            "The unpaid bills add up to $1,450.00, but Accounts Payable in the trial balance is $1,500.00. Check "
            "both reports are as of the same date.");
}

TEST(QuickbooksImport, PostsTheOpeningEntryBillsAndEmployees) {
  Books books;
  books.payroll_on();
  books.company("ON");
  auto p = books.preview(books.all());
  // The preview leaves two rows untyped, and apply refuses a plan with an untyped row.
  auto plan = books.ready(p.plan);
  // The date passed in is the day of the import, separate from the plan's cut-off date. The
  // opening entry is dated 2024-12-31, while this date becomes the hire date of an employee who
  // has none.
  auto result = quickbooks::apply(books.conn, plan, "2025-01-02");
  ASSERT_TRUE(result) << failure(result);
  // Chequing, Accounts Payable and Undeposited Funds. The five created are Owner's Equity,
  // Consulting Income, Printing, Mystery and Loan from Bank.
  EXPECT_EQ(result->accounts_matched, 3);
  EXPECT_EQ(result->accounts_created, 5);
  EXPECT_GT(result->accounts_deactivated, 0);
  EXPECT_EQ(result->vendors_created, 3);  // Cedar Services came with its bill
  EXPECT_EQ(result->bills_created, 4);
  EXPECT_EQ(result->employees_created, 2);
  ASSERT_TRUE(result->opening_entry_id);

  // Dated at the cut-off, and with no source_id. Exactly one such entry may exist.
  EXPECT_EQ(books.count("SELECT count(*) FROM journal_entries WHERE source = 'quickbooks' AND source_id IS NULL AND "
                        "memo = 'Opening balances from QuickBooks' AND date = '2024-12-31'"),
            1);
  EXPECT_EQ(books.balance("1010"), 1200000);
  EXPECT_EQ(books.balance("2000"), -150000);  // the bills themselves
  // Nothing may be left over on 3900 once both the opening entry and the bills are in.
  EXPECT_EQ(books.balance("3900"), 0);
  EXPECT_EQ(books.balance("3050"), -800000);
  EXPECT_EQ(books.count("SELECT count(*) FROM accounts WHERE name = 'Loan from Bank' AND type = 'liability'"), 1);
  // Cedar has no row in the vendor list, so no terms are given. The 30 equals the days from its
  // bill date, 2024-12-20, to its due date, 2025-01-19.
  EXPECT_EQ(books.count("SELECT terms_days FROM vendors WHERE name = 'Cedar Services'"), 30);
  // The list's Net 15 wins for Acme, although both of its bills fall due 30 days after their
  // dates.
  EXPECT_EQ(books.count("SELECT terms_days FROM vendors WHERE name = 'Acme Supply'"), 15);
  EXPECT_EQ(books.count("SELECT count(*) FROM bills WHERE is_opening = 1 AND is_credit = 1"), 1);
  // Ontario isn't a payroll province: the employees come in the reduced form.
  EXPECT_EQ(books.count("SELECT count(*) FROM employees WHERE province = 'NS' AND city IS NULL AND birth_date IS NULL"),
            2);
  // Sam Lee's row has no hire date, so the import date stands in.
  EXPECT_EQ(books.count("SELECT count(*) FROM employees WHERE last_name = 'Lee' AND hire_date = '2025-01-02'"), 1);
  // Used and system accounts stay active; unused starter ones don't.
  EXPECT_EQ(books.count("SELECT is_active FROM accounts WHERE number = '1000'"), 1);
  EXPECT_EQ(books.count("SELECT is_active FROM accounts WHERE number = '4000'"), 1);
  EXPECT_EQ(books.count("SELECT is_active FROM accounts WHERE number = '1300'"), 0);

  // Applying the same plan twice is refused. A new preview still works, but it flags the earlier
  // import and no longer offers to deactivate unused accounts.
  auto again = quickbooks::apply(books.conn, plan, "2025-01-02");
  EXPECT_EQ(failure(again), "Opening balances have already been imported from QuickBooks into this company.");
  auto second = books.preview(books.all());
  EXPECT_TRUE(second.already_imported);
  EXPECT_FALSE(second.plan.deactivate_unused);
}

TEST(QuickbooksImport, WithoutBillsPayablesTakesItsOwnLine) {
  Books books;
  auto p = books.preview({books.files.write("al.csv", report_files::account_list()).string(),
                          books.files.write("tb.csv", report_files::trial_balance()).string()});
  auto result = quickbooks::apply(books.conn, books.ready(p.plan), "2025-01-02");
  ASSERT_TRUE(result) << failure(result);
  // The same payables balance as in the import with bills, here reached from the trial balance
  // line alone, with 3900 again at zero.
  EXPECT_EQ(books.balance("2000"), -150000);
  EXPECT_EQ(books.balance("3900"), 0);
}

TEST(QuickbooksImport, EveryRefusalLeavesTheBooksAsTheyWere) {
  Books books;
  books.payroll_on();
  auto p = books.preview(books.all());
  // Kept const as the common starting point. Each case copies it and changes one thing, so the
  // message can be put down to that change.
  const Plan good = books.ready(p.plan);
  // Taken once, before the first case. As each refusal must leave the books equal to it, the cases
  // don't depend on one another.
  auto before = testing_support::all_rows(books.conn);

  // In these plans accounts[0] is Bank:1010 Chequing and accounts.back() is Loan from Bank, the
  // row added from the trial balance. The messages quote those names, so reordering the sample
  // reports breaks the cases. One extra cent is enough for the unbalanced case.
  struct Case {
    std::string name;
    std::function<void(Plan&)> change;
    std::string message;
  } cases[] = {
      {"no date", [](Plan& x) { x.cut_off_date.reset(); }, "Enter the date the opening balances are as of."},
      {"impossible date", [](Plan& x) { x.cut_off_date = "2025-02-30"; },
       "Enter the date the opening balances are as of."},
      {"untyped", [](Plan& x) { x.accounts.back().account_type.clear(); },
       "Choose an account type for Loan from Bank."},
      {"gone", [](Plan& x) { x.accounts[0].existing_id = 999999; },
       "The account chosen for Bank:1010 Chequing no longer exists."},
      {"number taken", [](Plan& x) { x.accounts.back().new_number = "1010"; },
       "Loan from Bank: Account number 1010 is already in use."},
      {"unbalanced", [](Plan& x) { x.opening_lines[0].debit_cents += 1; },
       "The trial balance's debits and credits don't match. Export the Trial Balance again and check its totals."},
      {"no row",
       [](Plan& x) {
         // Zero on both sides keeps the entry balanced, so the refusal is about the missing
         // account row and not about the totals.
         x.opening_lines.push_back({"Somewhere Else", 0, 0});
       },
       "Choose where Somewhere Else goes."},
      {"bad vendor", [](Plan& x) { x.vendors[0].terms_days = 400; },
       "Vendor Acme Supply: Payment terms must be between 0 and 365 days."},
      // The last step fails: an employee refused in both forms.
      {"employee", [](Plan& x) { x.employees[1].hire_date = "2025-13-01"; }, "Sam Lee: Hire date: enter a valid date."},
  };
  for (const auto& c : cases) {
    Plan plan = good;
    c.change(plan);
    // The employee case matters most for the comparison below: accounts, entry, vendors and bills
    // have been dealt with by then and must all be undone.
    EXPECT_EQ(failure(quickbooks::apply(books.conn, plan, "2025-01-02")), c.message) << c.name;
    EXPECT_EQ(testing_support::all_rows(books.conn), before) << c.name;
  }
}

TEST(QuickbooksImport, ChecksThatHoldForEveryPlan) {
  Books books;
  // Holds no accounts or opening lines, so the refusal shows that account 3900 is required even
  // when only vendors are imported.
  Plan vendors_only;
  vendors_only.vendors.push_back({"Solo"});
  ASSERT_TRUE(books.conn.execute("PRAGMA foreign_keys = OFF"));
  // Renumbering hides 3900 from the import without deleting the row, and the update further down
  // puts it back for the second half.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET number = '3901' WHERE number = '3900'"));
  EXPECT_EQ(failure(quickbooks::apply(books.conn, vendors_only, "2025-01-02")),
            "Account 3900 is missing from the chart of accounts.");
  // The refusal must not leave Solo behind.
  EXPECT_EQ(books.count("SELECT count(*) FROM vendors"), 0);
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET number = '3900' WHERE number = '3901'"));

  // An inactive account a row points at comes back and counts as matched.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE number = '6100'"));
  Plan matched;
  matched.accounts.push_back({"Rent", "Expenses", books.account("6100"), "", "Rent", "expense", 0});
  // Two rows may point at one account. Each row is counted, hence accounts_matched is 2 for the
  // single account 6100.
  matched.accounts.push_back({"Rent again", "Expenses", books.account("6100"), "", "Rent", "expense", 0});
  // The values follow the order QuickBooks name, QuickBooks type, existing account, new number,
  // new name, type, balance. A number or name of spaces counts as blank: the name falls back to
  // the QuickBooks one, and free numbers are picked, 6030 for this row and 6040 for the next.
  matched.accounts.push_back({"Blank name", "Expenses", std::nullopt, " ", "  ", "expense", 0});
  matched.accounts.push_back({"Blank number", "Expenses", std::nullopt, "", "Other", "expense", 0});
  auto result = quickbooks::apply(books.conn, matched, "2025-01-02");
  ASSERT_TRUE(result) << failure(result);
  EXPECT_EQ(result->accounts_matched, 2);
  // The plan doesn't ask for unused accounts to be deactivated, so none are.
  EXPECT_EQ(result->accounts_deactivated, 0);
  EXPECT_EQ(books.count("SELECT is_active FROM accounts WHERE number = '6100'"), 1);
  EXPECT_EQ(books.count("SELECT count(*) FROM accounts WHERE name = 'Blank name' AND number = '6030'"), 1);
  EXPECT_EQ(books.count("SELECT count(*) FROM accounts WHERE name = 'Other' AND number = '6040'"), 1);
}

// Only a refusal earns the reduced form; after a database failure nothing further is tried.
TEST(QuickbooksImport, ADatabaseFailureOnAnEmployeeEndsTheImport) {
  Books books;
  // With NB the employees are first tried with their own province, which is what the trigger below
  // waits for.
  books.company("NB");
  books.payroll_on();
  auto p = books.preview({{}, {}, {}, {}, books.files.write("e.csv", report_files::employees()).string()});
  ASSERT_EQ(p.plan.employees.size(), 2u);
  // Fires only for province NB. The reduced form is stored with NS, as the Ontario import shows,
  // so it would get past the trigger; getting the disk error back therefore proves that no second
  // attempt succeeded. RAISE supplies the message, and a TEMP trigger isn't stored in the company
  // file.
  ASSERT_TRUE(
      books.conn.exec("CREATE TEMP TRIGGER failing_disk BEFORE INSERT ON employees WHEN NEW.province = 'NB' "
                      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
  auto before = testing_support::all_rows(books.conn);
  EXPECT_EQ(failure(quickbooks::apply(books.conn, p.plan, "2025-01-02")), "disk I/O error");
  EXPECT_EQ(testing_support::all_rows(books.conn), before);
}

TEST(QuickbooksImport, RefusedInAnAccountantsCopy) {
  Books books;
  books.company("NS");
  // Marks the books as an accountant's copy. It expects one changed row, which depends on
  // company() having inserted id 1 first.
  ASSERT_EQ(books.conn.execute("UPDATE company_info SET copy_id = 'c0ffee', copy_made_at = '2025-01-01', "
                               "copy_base_entry_id = 0, copy_base_account_id = 100 WHERE id = 1"),
            1);
  const std::string refused = "Importing from QuickBooks isn't available in an accountant's copy.";
  EXPECT_EQ(failure(quickbooks::preview(books.conn, books.all())), refused);
  Plan plan;
  // Built by hand, without a preview, so apply has to make the same check itself.
  plan.accounts.push_back({"New", "Expenses", std::nullopt, "6999", "New", "expense", 0});
  EXPECT_EQ(failure(quickbooks::apply(books.conn, plan, "2025-01-02")), refused);
  EXPECT_EQ(books.count("SELECT count(*) FROM accounts WHERE number = '6999'"), 0);
}

}  // namespace
