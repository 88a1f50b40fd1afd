#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "schema_helpers.hpp"
#include "support/temp_dir.hpp"

using schema_test::column_names;
using schema_test::column_texts;
using schema_test::int_of;
using testing_support::TempDir;

namespace {

// Every table of a current file with its columns in file order.
const std::map<std::string, std::vector<std::string>> expected_tables = {
    {"company_info",
     {"id",
      "name",
      "business_number",
      "fiscal_year_start_month",
      "created_at",
      "legal_name",
      "gst_hst_number",
      "payroll_number",
      "provincial_registry_id",
      "address_line1",
      "address_line2",
      "city",
      "province",
      "postal_code",
      "phone",
      "email",
      "website",
      "is_demo",
      "gst_hst_frequency",
      "locked_through",
      "setup_done",
      "books_id",
      "copy_id",
      "copy_made_at",
      "copy_base_entry_id",
      "copy_base_account_id",
      "business_structure"}},
    {"company_modules", {"key", "enabled"}},
    {"accounts", {"id", "number", "name", "type", "is_active", "is_system", "gifi_code", "t2125_line"}},
    {"journal_entries", {"id", "date", "memo", "source", "source_id", "created_at"}},
    {"journal_lines",
     {"id", "entry_id", "account_id", "description", "debit_cents", "credit_cents", "reconciliation_id"}},
    {"tax_codes", {"id", "code", "name", "collected_account_id", "paid_account_id"}},
    {"tax_rates", {"id", "tax_code_id", "rate_basis_points", "effective_from"}},
    {"customers",
     {"id", "name", "contact_name", "email", "phone", "address_line1", "address_line2", "city", "province",
      "postal_code", "default_account_id", "default_tax_code_id", "terms_days", "notes", "is_active", "created_at"}},
    {"invoices",
     {"id", "customer_id", "invoice_number", "invoice_date", "due_date", "memo", "status", "tax_cents", "total_cents",
      "journal_entry_id", "voided_at", "reversal_entry_id", "stripe_link_id", "stripe_link_url", "created_at",
      "is_opening", "is_credit"}},
    {"invoice_lines",
     {"id", "invoice_id", "account_id", "description", "quantity", "unit_price_cents", "amount_cents", "tax_code_id",
      "tax_cents"}},
    {"customer_payments",
     {"id", "customer_id", "date", "account_id", "reference", "memo", "amount_cents", "fee_cents", "fee_account_id",
      "stripe_session_id", "journal_entry_id", "voided_at", "reversal_entry_id", "created_at", "is_refund"}},
    {"ar_allocations", {"id", "date", "payment_id", "credit_id", "invoice_id", "refund_id", "amount_cents"}},
    {"invoice_settings",
     {"id", "number_prefix", "next_number", "footer", "stripe_key", "stripe_auto_link", "stripe_account_id",
      "stripe_fee_account_id", "credit_prefix", "credit_next_number"}},
    {"vendors",
     {"id", "name", "contact_name", "email", "phone", "address_line1", "address_line2", "city", "province",
      "postal_code", "account_number", "tax_number", "default_account_id", "default_tax_code_id", "terms_days", "notes",
      "is_active", "created_at"}},
    {"bills",
     {"id", "vendor_id", "bill_number", "bill_date", "due_date", "memo", "status", "tax_cents", "total_cents",
      "journal_entry_id", "voided_at", "reversal_entry_id", "created_at", "is_credit", "is_opening"}},
    {"bill_lines",
     {"id", "bill_id", "account_id", "description", "amount_cents", "tax_code_id", "tax_cents", "item_id", "quantity",
      "unit_price_cents"}},
    {"bill_payments",
     {"id", "vendor_id", "date", "account_id", "reference", "memo", "amount_cents", "journal_entry_id", "voided_at",
      "reversal_entry_id", "created_at", "is_refund", "cheque_number"}},
    {"ap_allocations", {"id", "date", "payment_id", "credit_id", "bill_id", "refund_id", "amount_cents"}},
    {"bill_attachments", {"id", "bill_id", "file_name", "media_type", "data", "created_at"}},
    {"inventory_items", {"id", "sku", "name", "category", "account_id", "is_active", "created_at"}},
    {"inventory_counts",
     {"id", "date", "memo", "status", "value_cents", "ledger_before_cents", "journal_entry_id", "voided_at",
      "reversal_entry_id", "created_at"}},
    {"inventory_count_lines",
     {"id", "count_id", "item_id", "description", "quantity", "unit_cost_cents", "value_cents"}},
    {"employees",
     {"id",
      "first_name",
      "last_name",
      "sin",
      "birth_date",
      "hire_date",
      "termination_date",
      "address_line1",
      "address_line2",
      "city",
      "postal_code",
      "email",
      "phone",
      "province",
      "pay_frequency",
      "pay_type",
      "pay_rate_cents",
      "default_hours",
      "federal_claim_cents",
      "provincial_claim_cents",
      "vacation_rate_bp",
      "vacation_pay_mode",
      "cpp_exempt",
      "ei_exempt",
      "created_at",
      "dental_benefits_code",
      "occupation",
      "address_province",
      "extra_tax_cents",
      "held_cents",
      "held_note"}},
    {"pay_runs",
     {"id", "pay_frequency", "period_start", "period_end", "pay_date", "status", "journal_entry_id", "created_at",
      "voided_at", "reversal_entry_id"}},
    {"pay_stubs",
     {"id",
      "pay_run_id",
      "employee_id",
      "gross_cents",
      "vacation_pay_cents",
      "vacation_accrued_cents",
      "vacation_payout_cents",
      "cpp_cents",
      "cpp2_cents",
      "ei_cents",
      "federal_tax_cents",
      "provincial_tax_cents",
      "net_cents",
      "employer_cpp_cents",
      "employer_cpp2_cents",
      "employer_ei_cents",
      "extra_tax_requested_cents",
      "extra_tax_cents",
      "held_cents",
      "held_note",
      "held_until",
      "held_returned_cents"}},
    {"pay_stub_lines",
     {"id", "pay_stub_id", "kind", "description", "hours", "rate_cents", "amount_cents", "vacationable"}},
    {"payroll_remittances", {"month", "paid_date", "amount_cents", "journal_entry_id"}},
    {"roes",
     {"id", "employee_id", "reason_code", "first_day_worked", "last_day_paid", "final_period_end", "expected_recall",
      "contact_name", "contact_phone", "serial_number", "created_at"}},
    {"payroll_openings",
     {"employee_id", "year", "through_date", "gross_cents", "cpp_cents", "cpp2_cents", "ei_cents", "federal_tax_cents",
      "provincial_tax_cents"}},
    {"payroll_opening_vacation", {"employee_id", "owed_cents"}},
    {"held_pay_payments",
     {"id", "employee_id", "paid_date", "amount_cents", "memo", "journal_entry_id", "voided_at", "reversal_entry_id"}},
    {"reconciliations",
     {"id", "account_id", "statement_date", "statement_balance_cents", "opening_balance_cents", "status", "finished_at",
      "created_at"}},
    {"recurring_entries", {"id", "memo", "frequency", "start_date", "done", "next_date", "end_date", "created_at"}},
    {"recurring_lines", {"id", "recurring_id", "account_id", "description", "debit_cents", "credit_cents"}},
    {"gst_hst_returns",
     {"id", "period_start", "period_end", "filed_date", "sales_cents", "collected_cents", "itc_cents",
      "instalments_cents", "journal_entry_id", "voided_at", "reversal_entry_id"}},
    {"gst_hst_payments",
     {"id", "date", "account_id", "amount_cents", "return_id", "reference", "journal_entry_id", "voided_at",
      "reversal_entry_id"}},
    {"backups", {"id", "made_at", "file_name", "folder", "size_bytes"}},
    {"accountant_sent", {"journal_entry_id", "sent_at"}},
    {"accountant_imports", {"uid", "journal_entry_id", "from_name", "imported_at"}},
    {"wave_imports", {"transaction_id", "journal_entry_id", "imported_at"}},
    {"bank_lines",
     {"id", "account_id", "date", "description", "amount_cents", "journal_line_id", "ignored", "imported_at"}},
    {"bank_csv_formats", {"account_id", "format"}},
    {"bank_rules", {"pattern", "account_id", "tax_code_id"}},
};

// Each view and the table whose columns it gives, in the same order.
const std::map<std::string, std::string> expected_views = {
    {"effective_pay_runs", "pay_runs"},
    {"effective_bills", "bills"},
    {"effective_ap_allocations", "ap_allocations"},
    {"effective_ar_allocations", "ar_allocations"},
};

// Holds only indexes created by name. Those that SQLite makes by itself for a primary key or
// unique constraint are left out by the query in the test. Being a set, it needs no particular
// order.
const std::set<std::string> expected_indexes = {
    "journal_entries_date",
    "journal_lines_entry",
    "journal_lines_account",
    "journal_lines_reconciliation",
    "pay_runs_pay_date",
    "pay_stubs_employee",
    "pay_stub_lines_stub",
    "roes_employee",
    "bills_vendor",
    "bills_due_date",
    "bill_lines_bill",
    "bill_payments_vendor",
    "bill_payments_cheque",
    "ap_allocations_payment",
    "ap_allocations_credit",
    "ap_allocations_bill",
    "ap_allocations_refund",
    "inventory_items_sku",
    "inventory_count_lines_count",
    "bill_attachments_bill",
    "invoices_customer",
    "invoices_number",
    "invoice_lines_invoice",
    "customer_payments_customer",
    "ar_allocations_payment",
    "ar_allocations_credit",
    "ar_allocations_invoice",
    "ar_allocations_refund",
    "gst_hst_returns_period",
    "reconciliations_one_draft",
    "bank_lines_account_date",
    "bank_lines_journal_line",
    "recurring_lines_entry",
    "held_pay_payments_employee",
};

// One row of the accounts table as a new file must hold it. The columns that are alike for all
// starter accounts, is_active and t2125_line, are checked in the test instead of being repeated
// here.
struct StarterAccount {
  int id;
  std::string number, name, type;
  // 1 for the accounts marked is_system, which the test also counts: there are 19.
  int is_system;
  std::string gifi;
};

// Sorted by id, not by account number, because the test reads the accounts in id order and
// compares them position by position. Accounts 55 to 58 therefore stand at the end although their
// numbers, such as 3900 and 2120, belong further up. The ids matter beyond this list: tests on the
// constraints post to accounts 2, 25, 37 and 43 by id, so an account added in the middle would
// shift them. New ones go at the end.
const std::vector<StarterAccount> starter_accounts = {
    {1, "1000", "Cash on Hand", "asset", 0, "1001"},
    {2, "1010", "Chequing Account", "asset", 1, "1002"},
    {3, "1100", "Accounts Receivable", "asset", 0, "1060"},
    {4, "1200", "Inventory", "asset", 1, "1121"},
    {5, "1300", "Prepaid Expenses", "asset", 0, "1484"},
    {6, "1500", "Furniture & Fixtures", "asset", 0, "1787"},
    {7, "1510", "Accumulated Amortization - Furniture & Fixtures", "asset", 0, "1788"},
    {8, "1520", "Computer Equipment", "asset", 0, "1774"},
    {9, "1530", "Accumulated Amortization - Computer Equipment", "asset", 0, "1775"},
    {10, "1600", "Leasehold Improvements", "asset", 0, "1900"},
    {11, "1610", "Accumulated Amortization - Leasehold Improvements", "asset", 0, "1901"},
    {12, "2000", "Accounts Payable", "liability", 1, "2621"},
    {13, "2100", "HST/GST Collected", "liability", 1, "2680"},
    {14, "2110", "HST/GST Paid (Input Tax Credits)", "liability", 1, "2680"},
    {15, "2200", "CPP Payable", "liability", 1, "2627"},
    {16, "2210", "EI Payable", "liability", 1, "2627"},
    {17, "2220", "Income Tax Withheld Payable", "liability", 1, "2628"},
    {18, "2230", "Vacation Pay Payable", "liability", 1, "2624"},
    {19, "2400", "Credit Card Payable", "liability", 0, "2707"},
    {20, "2500", "Due to Owner / Shareholder", "liability", 0, "2780"},
    {21, "2700", "Long-Term Loan", "liability", 0, "3140"},
    {22, "3000", "Owner's Capital / Share Capital", "equity", 0, "3500"},
    {23, "3100", "Retained Earnings", "equity", 1, "3600"},
    {24, "3200", "Owner's Drawings / Dividends", "equity", 0, "3700"},
    {25, "4000", "Sales", "revenue", 1, "8000"},
    {26, "4100", "Sales Returns & Allowances", "revenue", 0, "8000"},
    {27, "4200", "Sales Discounts", "revenue", 0, "8000"},
    {28, "4900", "Other Income", "revenue", 0, "8230"},
    {29, "5000", "Purchases", "cost_of_sales", 1, "8320"},
    {30, "5010", "Freight In", "cost_of_sales", 0, "8320"},
    {31, "5020", "Duty & Brokerage", "cost_of_sales", 0, "8320"},
    {32, "5050", "Purchase Returns & Discounts", "cost_of_sales", 0, "8320"},
    {33, "5100", "Inventory Adjustment (Year-End Count)", "cost_of_sales", 1, "8500"},
    {34, "6000", "Wages & Salaries", "expense", 1, "9060"},
    {35, "6010", "Employer CPP Expense", "expense", 1, "8622"},
    {36, "6020", "Employer EI Expense", "expense", 1, "8622"},
    {37, "6100", "Rent", "expense", 0, "8911"},
    {38, "6110", "Utilities", "expense", 0, "9220"},
    {39, "6120", "Telephone & Internet", "expense", 0, "9225"},
    {40, "6130", "Insurance", "expense", 0, "8690"},
    {41, "6140", "Advertising & Promotion", "expense", 0, "8520"},
    {42, "6150", "Bank Charges", "expense", 0, "8715"},
    {43, "6160", "Credit & Debit Card Fees", "expense", 0, "8716"},
    {44, "6170", "Office Supplies", "expense", 0, "8811"},
    {45, "6180", "Store Supplies & Packaging", "expense", 0, "9130"},
    {46, "6190", "Repairs & Maintenance", "expense", 0, "8960"},
    {47, "6200", "Professional Fees", "expense", 0, "8860"},
    {48, "6210", "Licences, Dues & Memberships", "expense", 0, "8760"},
    {49, "6220", "Amortization", "expense", 0, "8670"},
    {50, "6230", "Interest Expense", "expense", 0, "8710"},
    {51, "6240", "Travel", "expense", 0, "9200"},
    {52, "6250", "Vehicle Expense", "expense", 0, "9281"},
    {53, "6260", "Software & Subscriptions", "expense", 0, "8810"},
    {54, "6900", "Miscellaneous Expense", "expense", 0, "9270"},
    {55, "3900", "Opening Balance Equity", "equity", 1, "3600"},
    {56, "2120", "GST/HST Payable", "liability", 1, "2680"},
    {57, "6270", "Meals & Entertainment", "expense", 0, "8523"},
    {58, "2240", "Employee Funds Held", "liability", 1, "2620"},
};

// Leaves the file just as db::open made it and adds no rows, because the tests ask what is there
// from the start. Each test has its own directory and file.
class NewCompanyFile : public ::testing::Test {
protected:
  void SetUp() override {
    auto opened = db::open(dir / "books.sqlite");
    ASSERT_TRUE(opened) << opened.error().message();
    conn = std::move(*opened);
  }
  // Comes before the connection so that the connection is destroyed first, while its directory
  // still exists.
  TempDir dir;
  db::Connection conn;
};

TEST_F(NewCompanyFile, StandsAtTheCurrentVersionWithTheConnectionSettings) {
  // Kept in the header of the database file, where it is 0 until something sets it. The reopening
  // test expects the same number, so the two must be raised together.
  EXPECT_EQ(int_of(conn, "PRAGMA user_version"), 31);
  // WAL is recorded in the file and outlives the connection, unlike the three settings below,
  // which belong to a connection and must be set at each opening.
  EXPECT_EQ(column_texts(conn, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(int_of(conn, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(int_of(conn, "PRAGMA synchronous"), 2);  // FULL
  // In milliseconds: a statement that meets a lock held by another connection retries for up to
  // five seconds before it reports that the database is busy.
  EXPECT_EQ(int_of(conn, "PRAGMA busy_timeout"), 5000);
  // Whatever transaction was used to build the schema must be finished once the file is handed
  // over.
  EXPECT_FALSE(conn.in_transaction());
}

// Compares names first and columns second, so a missing or extra table shows up as such. SQLite's
// own tables would count as extra: an AUTOINCREMENT column, for instance, would bring in
// sqlite_sequence. Column order is part of the check because a statement may insert values without
// naming columns, as the remittance cases of the constraint tests do.
TEST_F(NewCompanyFile, HasEveryTableWithItsColumnsInOrder) {
  std::set<std::string> tables;
  for (auto& name : column_texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table'")) tables.insert(name);
  std::set<std::string> expected;
  for (auto& [name, columns] : expected_tables) expected.insert(name);
  EXPECT_EQ(tables, expected);
  for (auto& [name, columns] : expected_tables) EXPECT_EQ(column_names(conn, name), columns) << name;
}

// A view must give the columns of its table in the same order, so that code reading a row by
// position works on either. Adding a column to a table without carrying it into the view fails
// here.
TEST_F(NewCompanyFile, ViewsGiveTheColumnsOfTheirTableInOrder) {
  std::set<std::string> views;
  for (auto& name : column_texts(conn, "SELECT name FROM sqlite_master WHERE type = 'view'")) views.insert(name);
  std::set<std::string> expected;
  for (auto& [view, table] : expected_views) expected.insert(view);
  EXPECT_EQ(views, expected);
  for (auto& [view, table] : expected_views) {
    // at() throws if a view is paired with a table that expected_tables doesn't list, so a
    // misspelt name can't pass as an empty list of columns.
    EXPECT_EQ(column_names(conn, view), expected_tables.at(table)) << view;
  }
}

TEST_F(NewCompanyFile, HasEveryNamedIndex) {
  std::set<std::string> indexes;
  // Indexes that SQLite creates by itself have a null sql column, so this leaves the ones with a
  // CREATE INDEX statement.
  for (auto& name : column_texts(conn, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) {
    indexes.insert(name);
  }
  EXPECT_EQ(indexes, expected_indexes);
  EXPECT_EQ(column_texts(conn, "PRAGMA index_list('invoices')").size(), 2u);
}

TEST_F(NewCompanyFile, HasTheStarterChartOfAccounts) {
  auto stmt = conn.prepare(
      "SELECT id, number, name, type, is_system, gifi_code, is_active, t2125_line "
      "FROM accounts ORDER BY id");
  ASSERT_TRUE(stmt);
  // Counts the rows read and is also the position in starter_accounts, which works because both
  // are in id order.
  std::size_t index = 0;
  while (*stmt->step()) {
    // Stops the test at a surplus account, before the line below would read past the end of the
    // list.
    ASSERT_LT(index, starter_accounts.size());
    const auto& want = starter_accounts[index++];
    SCOPED_TRACE(want.number);
    EXPECT_EQ(stmt->int64(0), want.id);
    EXPECT_EQ(stmt->text(1), want.number);
    EXPECT_EQ(stmt->text(2), want.name);
    EXPECT_EQ(stmt->text(3), want.type);
    EXPECT_EQ(stmt->int64(4), want.is_system);
    // Read as optional so that a missing code differs from an empty one and doesn't match.
    EXPECT_EQ(stmt->optional_text(5), want.gifi);
    EXPECT_EQ(stmt->int64(6), 1);
    EXPECT_TRUE(stmt->is_null(7));
  }
  // Catches missing accounts: with 57 rows the loop would end without a complaint and leave index
  // at 57.
  EXPECT_EQ(index, 58u);
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM accounts WHERE is_system = 1"), 19);
}

TEST_F(NewCompanyFile, HasTheFiveTaxCodesWithTheirAccountsAndRates) {
  // Joins each row into one text so that a whole table compares as a list. In SQL, joining with
  // NULL gives NULL, so ifnull puts a dash where a code has no account. The left joins keep such a
  // code in the result; with inner joins EXEMPT would vanish from it.
  EXPECT_EQ(column_texts(conn,
                         "SELECT t.code || '|' || t.name || '|' || ifnull(c.number, '-') || '|' || "
                         "ifnull(p.number, '-') FROM tax_codes t "
                         "LEFT JOIN accounts c ON c.id = t.collected_account_id "
                         "LEFT JOIN accounts p ON p.id = t.paid_account_id ORDER BY t.id"),
            (std::vector<std::string>{
                "HST-NS|HST Nova Scotia|2100|2110",
                "HST-ON|HST Ontario|2100|2110",
                "HST-15|HST New Brunswick / Newfoundland & Labrador / PEI|2100|2110",
                "GST|GST only (AB, BC, MB, QC, SK, territories)|2100|2110",
                "EXEMPT|Zero-rated / exempt / no tax charged|-|-",
            }));
  // Rates are in basis points, so 1500 is 15 %. HST-NS has two rows, because a change of rate is
  // added as a new row with its own starting day and the old one stays for earlier dates.
  EXPECT_EQ(column_texts(conn,
                         "SELECT t.code || ' ' || r.rate_basis_points || ' ' || r.effective_from "
                         "FROM tax_rates r JOIN tax_codes t ON t.id = r.tax_code_id ORDER BY r.id"),
            (std::vector<std::string>{"HST-NS 1500 2010-07-01", "HST-NS 1400 2025-04-01", "HST-ON 1300 2010-07-01",
                                      "HST-15 1500 2016-10-01", "GST 500 2008-01-01", "EXEMPT 0 2000-01-01"}));

  // Finds the rate in force on a day: of the rows that have started by then, the one that started
  // last. Comparing the dates as text works because year, month and day stand in that order with
  // fixed widths. For HST-NS on 2025-03-31 only the row of 2010-07-01 qualifies, giving 1500; a
  // day later both do, and the newer one gives 1400.
  auto rate_on = [&](const std::string& code, const std::string& date) {
    return int_of(conn,
                  "SELECT r.rate_basis_points FROM tax_rates r JOIN tax_codes t ON t.id = r.tax_code_id "
                  "WHERE t.code = '" +
                      code + "' AND r.effective_from <= '" + date + "' ORDER BY r.effective_from DESC LIMIT 1");
  };
  EXPECT_EQ(rate_on("HST-NS", "2025-03-31"), 1500);
  EXPECT_EQ(rate_on("HST-NS", "2025-04-01"), 1400);
  EXPECT_EQ(rate_on("EXEMPT", "2000-01-01"), 0);
  // A rate has no last day, so it holds for later dates until another row of the same code takes
  // over.
  EXPECT_EQ(rate_on("EXEMPT", "2031-06-15"), 0);
}

TEST_F(NewCompanyFile, HasTheInvoiceSettingsRowAndNothingElse) {
  // The columns that may be null go through quote(), which writes NULL as text. Joined in as they
  // are, a single null would turn the whole row into NULL and hide the other values. The
  // one-element list also proves that there is just one settings row.
  EXPECT_EQ(column_texts(conn,
                         "SELECT id || '|' || number_prefix || '|' || next_number || '|' || footer || '|' || "
                         "quote(stripe_key) || '|' || stripe_auto_link || '|' || quote(stripe_account_id) || "
                         "'|' || quote(stripe_fee_account_id) || '|' || credit_prefix || '|' || "
                         "credit_next_number FROM invoice_settings"),
            std::vector<std::string>{"1|INV-|1001||NULL|1|NULL|NULL|CN-|1001"});
  // The company's own row comes from creating the company, not from the schema.
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM company_info"), 0);
  for (auto table : {"journal_entries", "company_modules", "bank_lines", "bank_csv_formats", "bank_rules"}) {
    EXPECT_EQ(int_of(conn, std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
}

// Renames a starter account before reopening, as a mark that a second run of the starting inserts
// would be likely to disturb. The name must still be there, and the version and the number of
// accounts must not have changed.
TEST_F(NewCompanyFile, OpensAgainWithoutRunningAnyScript) {
  ASSERT_TRUE(conn.exec("UPDATE accounts SET name = 'Petty Cash' WHERE number = '1000'"));
  // Closed first so that the second opening works from the file alone, as it would after a restart
  // of the program.
  conn.close();
  auto again = db::open(dir / "books.sqlite");
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(int_of(*again, "PRAGMA user_version"), 31);
  EXPECT_EQ(column_texts(*again, "SELECT name FROM accounts WHERE number = '1000'"),
            std::vector<std::string>{"Petty Cash"});
  // Still the 58 starter accounts, so none was inserted a second time.
  EXPECT_EQ(int_of(*again, "SELECT count(*) FROM accounts"), 58);
}

}  // namespace
