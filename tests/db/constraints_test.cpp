/*
 * Opens a new company file for each test, fills it with one set of linked rows, and checks what
 * the schema itself refuses, removes or hides. A table of cases is tried against those rows, each
 * case inside a savepoint that is rolled back, so that none sees the changes of another. The other
 * two tests let their changes build up: one deletes parent rows and looks at what became of the
 * rows under them, the other voids documents one after another and reads the effective views in
 * between. Ids are written out by hand, so the base rows and the statements that name them must
 * change together.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "schema_helpers.hpp"
#include "support/temp_dir.hpp"

using schema_test::column_texts;
using schema_test::int_of;
using schema_test::run;

namespace {

// A little of everything, so that each case below needs one statement.
const char* const base_rows = R"sql(
  INSERT INTO company_info (id, name) VALUES (1, 'Harbour Books');
  INSERT INTO journal_entries (id, date) VALUES (1, '2024-05-01'), (2, '2024-05-02');
  INSERT INTO journal_lines (id, entry_id, account_id, debit_cents) VALUES (1, 1, 2, 1000);
  INSERT INTO journal_lines (id, entry_id, account_id, credit_cents) VALUES (2, 1, 25, 1000);
  INSERT INTO vendors (id, name) VALUES (1, 'Atlantic Paper');
  INSERT INTO bills (id, vendor_id, bill_date, due_date, status, is_credit, journal_entry_id) VALUES
    (1, 1, '2024-05-01', '2024-05-31', 'posted', 0, 1), (2, 1, '2024-05-01', '2024-05-31', 'posted', 1, 1),
    (3, 1, '2024-05-01', '2024-05-31', 'draft', 0, NULL);
  INSERT INTO bill_payments (id, vendor_id, date, account_id, amount_cents, journal_entry_id, is_refund, cheque_number)
    VALUES (1, 1, '2024-05-02', 2, 500, 2, 0, 100), (2, 1, '2024-05-02', 2, 300, 2, 1, NULL);
  INSERT INTO customers (id, name) VALUES (1, 'Bluenose Cafe');
  INSERT INTO invoices (id, customer_id, invoice_number, invoice_date, due_date, status, is_credit, journal_entry_id)
    VALUES (1, 1, 'INV-1001', '2024-05-01', '2024-05-31', 'posted', 0, 1),
           (2, 1, 'CN-1001', '2024-05-01', '2024-05-31', 'posted', 1, 1);
  INSERT INTO customer_payments (id, customer_id, date, account_id, amount_cents, journal_entry_id, is_refund,
                                 stripe_session_id)
    VALUES (1, 1, '2024-05-02', 2, 500, 2, 0, 'cs_test_1'), (2, 1, '2024-05-02', 2, 300, 2, 1, NULL);
  INSERT INTO employees (id, first_name, last_name, hire_date, pay_frequency, pay_type, pay_rate_cents)
    VALUES (1, 'Ada', 'MacLeod', '2023-01-09', 'biweekly', 'hourly', 2200);
  INSERT INTO pay_runs (id, pay_frequency, period_start, period_end, pay_date)
    VALUES (1, 'biweekly', '2024-05-01', '2024-05-14', '2024-05-17');
  INSERT INTO pay_stubs (id, pay_run_id, employee_id) VALUES (1, 1, 1);
  INSERT INTO inventory_items (id, sku, name) VALUES (1, 'ABC-1', 'Notebook');
  INSERT INTO reconciliations (id, account_id, statement_date, statement_balance_cents, opening_balance_cents)
    VALUES (1, 2, '2024-05-31', 0, 0);
  INSERT INTO gst_hst_returns (id, period_start, period_end, filed_date, sales_cents, collected_cents, itc_cents)
    VALUES (1, '2024-01-01', '2024-03-31', '2024-04-15', 0, 0, 0);
  INSERT INTO payroll_openings (employee_id, year, through_date) VALUES (1, 2024, '2024-03-31');
  INSERT INTO recurring_entries (id, frequency, start_date, next_date) VALUES (1, 'monthly', '2024-01-31', '2024-01-31');
  INSERT INTO accountant_imports (uid, journal_entry_id, from_name) VALUES ('u1', 1, 'Fundy CPA');
  INSERT INTO wave_imports (transaction_id, journal_entry_id) VALUES ('w1', 1);
)sql";

struct Case {
  // Printed with a failure through SCOPED_TRACE, so it has to identify the case without its SQL.
  const char* what;
  // May hold several statements separated by semicolons. The leading ones then set the scene and
  // the last is the one under test. The loop learns that some statement broke a constraint, not
  // which one, so the leading statements of a refused case must be valid by themselves.
  const char* sql;
  // Accepted cases mark the near side of a rule, and without them a constraint that refuses too
  // much would go unnoticed: fiscal month 13 fails but 12 passes. Several also show that missing
  // values don't clash. Two drafts without invoice numbers or two items without SKUs pass, because
  // SQLite treats NULLs in a unique index as different from one another.
  bool accepted;
};

// An UPDATE case needs a row to hit, since a check isn't evaluated when no row matches and the
// statement would then succeed. Some neighbours show how far a unique rule reaches. Cheque 100
// stays taken on account 2 even after payment 1 is voided, yet is free on account 1, whereas a
// voided GST/HST return gives up its period. Tax code 1 already has a rate from 2025-04-01 in a
// new file, so another on that day clashes, while code 2 may start one then.
const Case cases[] = {
    // company_info
    {"a second company row", "INSERT INTO company_info (id, name) VALUES (2, 'Other')", false},
    {"fiscal month 13", "UPDATE company_info SET fiscal_year_start_month = 13", false},
    {"fiscal month 12", "UPDATE company_info SET fiscal_year_start_month = 12", true},
    {"filing frequency weekly", "UPDATE company_info SET gst_hst_frequency = 'weekly'", false},
    {"business structure trust", "UPDATE company_info SET business_structure = 'trust'", false},
    {"business structure partnership", "UPDATE company_info SET business_structure = 'partnership'", true},
    {"demo flag 2", "UPDATE company_info SET is_demo = 2", false},
    {"setup flag null", "UPDATE company_info SET setup_done = NULL", false},
    {"lock date 2024-02-30", "UPDATE company_info SET locked_through = '2024-02-30'", false},
    // company_modules
    {"module without key", "INSERT INTO company_modules (key, enabled) VALUES (NULL, 1)", false},
    {"module enabled 2", "INSERT INTO company_modules (key, enabled) VALUES ('sales', 2)", false},
    {"module enabled null", "INSERT INTO company_modules (key, enabled) VALUES ('sales', NULL)", false},
    {"module switched on", "INSERT INTO company_modules (key, enabled) VALUES ('sales', 1)", true},
    // accounts
    {"account type income", "INSERT INTO accounts (number, name, type) VALUES ('4500', 'X', 'income')", false},
    {"duplicate account number", "INSERT INTO accounts (number, name, type) VALUES ('1000', 'X', 'asset')", false},
    {"account active 2", "UPDATE accounts SET is_active = 2 WHERE id = 1", false},
    {"gifi of three digits", "UPDATE accounts SET gifi_code = '123' WHERE id = 1", false},
    {"gifi of five digits", "UPDATE accounts SET gifi_code = '12345' WHERE id = 1", false},
    {"gifi with a letter", "UPDATE accounts SET gifi_code = '12a4' WHERE id = 1", false},
    {"gifi 0000", "UPDATE accounts SET gifi_code = '0000' WHERE id = 1", true},
    {"t2125 line of three digits", "UPDATE accounts SET t2125_line = '852' WHERE id = 1", false},
    {"t2125 line with a letter", "UPDATE accounts SET t2125_line = '85x3' WHERE id = 1", false},
    {"t2125 line 0000", "UPDATE accounts SET t2125_line = '0000' WHERE id = 1", true},
    {"deleting an account a line names", "DELETE FROM accounts WHERE id = 2", false},
    // journal
    {"line with debit and credit",
     "INSERT INTO journal_lines (entry_id, account_id, debit_cents, credit_cents) VALUES (2, 2, 5, 5)", false},
    {"line of zero", "INSERT INTO journal_lines (entry_id, account_id) VALUES (2, 2)", false},
    {"negative debit", "INSERT INTO journal_lines (entry_id, account_id, debit_cents) VALUES (2, 2, -5)", false},
    {"line on a missing account", "INSERT INTO journal_lines (entry_id, account_id, debit_cents) VALUES (2, 999, 5)",
     false},
    {"entry dated 2023-02-29", "INSERT INTO journal_entries (date) VALUES ('2023-02-29')", false},
    // sales tax
    {"two rates of a code on one day",
     "INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) VALUES (1, 1300, '2025-04-01')", false},
    {"two codes sharing a day",
     "INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) VALUES (2, 1400, '2025-04-01')", true},
    {"negative rate",
     "INSERT INTO tax_rates (tax_code_id, rate_basis_points, effective_from) VALUES (2, -1, '2026-01-01')", false},
    // sales
    {"customer terms 366", "INSERT INTO customers (name, terms_days) VALUES ('X', 366)", false},
    {"second invoice with a used number",
     "INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date) VALUES (1, 'INV-1001', '2024-06-01', "
     "'2024-06-01')",
     false},
    {"drafts without numbers",
     "INSERT INTO invoices (customer_id, invoice_date, due_date) VALUES (1, '2024-06-01', '2024-06-30'), "
     "(1, '2024-06-01', '2024-06-30')",
     true},
    {"invoice due before its date",
     "INSERT INTO invoices (customer_id, invoice_date, due_date) VALUES (1, '2024-06-02', '2024-06-01')", false},
    {"invoice status void", "UPDATE invoices SET status = 'void' WHERE id = 1", false},
    {"payment fee without its account",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, fee_cents, journal_entry_id) "
     "VALUES (1, '2024-06-01', 2, 1000, 30, 2)",
     false},
    {"payment fee equal to the amount",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, fee_cents, fee_account_id, "
     "journal_entry_id) VALUES (1, '2024-06-01', 2, 1000, 1000, 43, 2)",
     false},
    {"payment fee with its account",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, fee_cents, fee_account_id, "
     "journal_entry_id) VALUES (1, '2024-06-01', 2, 1000, 30, 43, 2)",
     true},
    {"payment of zero",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, journal_entry_id) "
     "VALUES (1, '2024-06-01', 2, 0, 2)",
     false},
    {"second payment of one Stripe session",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, journal_entry_id, "
     "stripe_session_id) VALUES (1, '2024-06-01', 2, 100, 2, 'cs_test_1')",
     false},
    {"payments without a Stripe session",
     "INSERT INTO customer_payments (customer_id, date, account_id, amount_cents, journal_entry_id) "
     "VALUES (1, '2024-06-01', 2, 100, 2), (1, '2024-06-01', 2, 100, 2)",
     true},
    {"customer application of payment and credit",
     "INSERT INTO ar_allocations (date, payment_id, credit_id, invoice_id, amount_cents) "
     "VALUES ('2024-06-01', 1, 2, 1, 100)",
     false},
    {"customer application of neither payment nor credit",
     "INSERT INTO ar_allocations (date, invoice_id, amount_cents) VALUES ('2024-06-01', 1, 100)", false},
    {"customer application to invoice and refund",
     "INSERT INTO ar_allocations (date, payment_id, invoice_id, refund_id, amount_cents) "
     "VALUES ('2024-06-01', 1, 1, 2, 100)",
     false},
    {"customer application to neither invoice nor refund",
     "INSERT INTO ar_allocations (date, payment_id, amount_cents) VALUES ('2024-06-01', 1, 100)", false},
    {"customer applications of both shapes",
     "INSERT INTO ar_allocations (date, payment_id, invoice_id, amount_cents) VALUES ('2024-06-01', 1, 1, 100), "
     "('2024-06-01', 1, 1, 50); INSERT INTO ar_allocations (date, credit_id, refund_id, amount_cents) "
     "VALUES ('2024-06-01', 2, 2, 25)",
     true},
    {"second invoice settings row", "INSERT INTO invoice_settings (id) VALUES (2)", false},
    {"next invoice number 0", "UPDATE invoice_settings SET next_number = 0", false},
    {"next credit number 0", "UPDATE invoice_settings SET credit_next_number = 0", false},
    {"auto link 2", "UPDATE invoice_settings SET stripe_auto_link = 2", false},
    // purchases
    {"bill due before its date",
     "INSERT INTO bills (vendor_id, bill_date, due_date) VALUES (1, '2024-06-02', '2024-06-01')", false},
    {"bill line with a negative amount", "INSERT INTO bill_lines (bill_id, amount_cents) VALUES (3, -500)", true},
    {"bill line with a negative quantity",
     "INSERT INTO bill_lines (bill_id, amount_cents, quantity) VALUES (3, 500, -100)", false},
    {"cheque number used again on a voided payment's account",
     "UPDATE bill_payments SET voided_at = datetime('now') WHERE id = 1; "
     "INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id, cheque_number) "
     "VALUES (1, '2024-06-01', 2, 100, 2, 100)",
     false},
    {"same cheque number from another account",
     "INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id, cheque_number) "
     "VALUES (1, '2024-06-01', 1, 100, 2, 100)",
     true},
    {"payments without cheque numbers",
     "INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id) "
     "VALUES (1, '2024-06-01', 2, 100, 2), (1, '2024-06-01', 2, 100, 2)",
     true},
    {"cheque number 0",
     "INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id, cheque_number) "
     "VALUES (1, '2024-06-01', 1, 100, 2, 0)",
     false},
    {"vendor application of payment and credit",
     "INSERT INTO ap_allocations (date, payment_id, credit_id, bill_id, amount_cents) "
     "VALUES ('2024-06-01', 1, 2, 1, 100)",
     false},
    {"vendor application of neither payment nor credit",
     "INSERT INTO ap_allocations (date, bill_id, amount_cents) VALUES ('2024-06-01', 1, 100)", false},
    {"vendor application to bill and refund",
     "INSERT INTO ap_allocations (date, payment_id, bill_id, refund_id, amount_cents) "
     "VALUES ('2024-06-01', 1, 1, 2, 100)",
     false},
    {"vendor application to neither bill nor refund",
     "INSERT INTO ap_allocations (date, credit_id, amount_cents) VALUES ('2024-06-01', 2, 100)", false},
    {"vendor application of zero",
     "INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) VALUES ('2024-06-01', 1, 1, 0)", false},
    {"vendor applications of both shapes",
     "INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) VALUES ('2024-06-01', 1, 1, 100); "
     "INSERT INTO ap_allocations (date, credit_id, refund_id, amount_cents) VALUES ('2024-06-01', 2, 2, 25)",
     true},
    {"SKU differing only in case", "INSERT INTO inventory_items (sku, name) VALUES ('abc-1', 'Other')", false},
    {"items without SKUs", "INSERT INTO inventory_items (name) VALUES ('A'), ('B')", true},
    {"count line of negative value",
     "INSERT INTO inventory_counts (id, date) VALUES (1, '2024-06-30'); "
     "INSERT INTO inventory_count_lines (count_id, value_cents) VALUES (1, -1)",
     false},
    // payroll
    {"second stub for an employee in a run", "INSERT INTO pay_stubs (pay_run_id, employee_id) VALUES (1, 1)", false},
    {"pay run ending before it starts",
     "INSERT INTO pay_runs (pay_frequency, period_start, period_end, pay_date) "
     "VALUES ('weekly', '2024-06-08', '2024-06-01', '2024-06-10')",
     false},
    {"pay frequency daily", "UPDATE employees SET pay_frequency = 'daily'", false},
    {"vacation rate above 100 %", "UPDATE employees SET vacation_rate_bp = 10001", false},
    {"dental code 6", "UPDATE employees SET dental_benefits_code = 6", false},
    {"negative extra tax", "UPDATE employees SET extra_tax_cents = -1", false},
    {"stub line kind tips", "INSERT INTO pay_stub_lines (pay_stub_id, kind, amount_cents) VALUES (1, 'tips', 1)",
     false},
    {"held until 2024-02-30", "UPDATE pay_stubs SET held_until = '2024-02-30'", false},
    {"remittance month 2024-7", "INSERT INTO payroll_remittances VALUES ('2024-7', '2024-08-15', 100, 1)", false},
    {"remittance month 2024/07", "INSERT INTO payroll_remittances VALUES ('2024/07', '2024-08-15', 100, 1)", false},
    {"remittance month null", "INSERT INTO payroll_remittances VALUES (NULL, '2024-08-15', 100, 1)", false},
    {"remittance month 2024-07", "INSERT INTO payroll_remittances VALUES ('2024-07', '2024-08-15', 100, 1)", true},
    {"record of employment paid past its final period",
     "INSERT INTO roes (employee_id, reason_code, first_day_worked, last_day_paid, final_period_end) "
     "VALUES (1, 'A', '2023-01-09', '2024-06-15', '2024-06-14')",
     false},
    {"record of employment with reason C",
     "INSERT INTO roes (employee_id, reason_code, first_day_worked, last_day_paid, final_period_end) "
     "VALUES (1, 'C', '2023-01-09', '2024-06-14', '2024-06-14')",
     false},
    {"record of employment",
     "INSERT INTO roes (employee_id, reason_code, first_day_worked, last_day_paid, final_period_end) "
     "VALUES (1, 'E', '2023-01-09', '2024-06-14', '2024-06-14')",
     true},
    {"payroll opening for 1999",
     "INSERT INTO payroll_openings (employee_id, year, through_date) VALUES (1, 1999, '1999-06-30')", false},
    {"payroll opening for 2101",
     "INSERT INTO payroll_openings (employee_id, year, through_date) VALUES (1, 2101, '2101-06-30')", false},
    {"second payroll opening of a year",
     "INSERT INTO payroll_openings (employee_id, year, through_date) VALUES (1, 2024, '2024-04-30')", false},
    {"negative owed vacation", "INSERT INTO payroll_opening_vacation VALUES (1, -1)", false},
    {"held pay given back of zero",
     "INSERT INTO held_pay_payments (employee_id, paid_date, amount_cents, journal_entry_id) "
     "VALUES (1, '2024-06-01', 0, 2)",
     false},
    // reconciliation, recurring entries, filings, outside records
    {"second draft reconciliation of an account",
     "INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, opening_balance_cents) "
     "VALUES (2, '2024-06-30', 0, 0)",
     false},
    {"new reconciliation after the draft is finished",
     "UPDATE reconciliations SET status = 'finished', finished_at = datetime('now') WHERE id = 1; "
     "INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, opening_balance_cents) "
     "VALUES (2, '2024-06-30', 0, 0)",
     true},
    {"deleting a reconciliation that lines name",
     "UPDATE journal_lines SET reconciliation_id = 1 WHERE id = 1; DELETE FROM reconciliations WHERE id = 1", false},
    {"deleting a reconciliation no line names", "DELETE FROM reconciliations WHERE id = 1", true},
    {"second return for a period",
     "INSERT INTO gst_hst_returns (period_start, period_end, filed_date, sales_cents, collected_cents, itc_cents) "
     "VALUES ('2024-01-01', '2024-03-31', '2024-04-20', 0, 0, 0)",
     false},
    {"refiling a voided period",
     "UPDATE gst_hst_returns SET voided_at = datetime('now') WHERE id = 1; "
     "INSERT INTO gst_hst_returns (period_start, period_end, filed_date, sales_cents, collected_cents, itc_cents) "
     "VALUES ('2024-01-01', '2024-03-31', '2024-04-20', 0, 0, 0)",
     true},
    {"GST/HST payment of zero",
     "INSERT INTO gst_hst_payments (date, account_id, amount_cents, journal_entry_id) VALUES ('2024-05-01', 2, 0, 2)",
     false},
    {"GST/HST refund from the CRA",
     "INSERT INTO gst_hst_payments (date, account_id, amount_cents, journal_entry_id) "
     "VALUES ('2024-05-01', 2, -500, 2)",
     true},
    {"recurring frequency daily", "UPDATE recurring_entries SET frequency = 'daily'", false},
    {"recurring line with debit and credit",
     "INSERT INTO recurring_lines (recurring_id, account_id, debit_cents, credit_cents) VALUES (1, 37, 5, 5)", false},
    {"recurring line of zero", "INSERT INTO recurring_lines (recurring_id, account_id) VALUES (1, 37)", false},
    {"recurring line", "INSERT INTO recurring_lines (recurring_id, account_id, debit_cents) VALUES (1, 37, 5)", true},
    {"changes-file entry brought in twice",
     "INSERT INTO accountant_imports (uid, journal_entry_id, from_name) VALUES ('u1', 2, 'Fundy CPA')", false},
    {"Wave transaction imported twice", "INSERT INTO wave_imports (transaction_id, journal_entry_id) VALUES ('w1', 2)",
     false},
    {"two statement lines on one journal line",
     "INSERT INTO bank_lines (account_id, date, amount_cents, journal_line_id) "
     "VALUES (2, '2024-05-01', 1000, 1), (2, '2024-05-01', 1000, 1)",
     false},
};

// GoogleTest builds a new fixture for each TEST_F, so each test has its own file and may use fixed
// ids without meeting rows left by another. The cases of the first test share one fixture, which
// is why that test has to undo them itself.
class Constraints : public ::testing::Test {
protected:
  void SetUp() override {
    auto opened = db::open(dir / "books.sqlite");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // connection that was never opened.
    ASSERT_TRUE(opened) << opened.error().message();
    conn = std::move(*opened);
    // Foreign keys are enforced, so the text inserts parents before the rows that name them: the
    // journal entries come ahead of the bills and payments that refer to entries 1 and 2. Accounts
    // 2 and 25 aren't inserted there; they belong to the chart of accounts that a new file already
    // holds.
    run(conn, base_rows);
  }
  // Declared before the connection so that it is destroyed after it. Members go in reverse order,
  // and the database has to be closed before its directory goes away.
  testing_support::TempDir dir;
  db::Connection conn;
};

// Checks twice over for a refused case: the statement has to fail, and it has to fail because of a
// constraint. The expectations are EXPECT and not ASSERT so that one wrong case neither hides the
// later ones nor leaves the loop with the savepoint still open.
TEST_F(Constraints, RefuseWhatTheBooksMayNotHold) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With no transaction open, this starts one. A foreign key checked only at commit would
    // therefore not be noticed here, as the work is rolled back first; the refusals in the table
    // must come from the statement itself.
    run(conn, "SAVEPOINT attempt");
    auto done = conn.exec(c.sql);
    EXPECT_EQ(bool(done), c.accepted) << (done ? "" : done.error().message());
    if (!done) {
      EXPECT_EQ(done.error().kind(), Error::Kind::Database);
      // SQLite's extended codes keep the primary code in the low eight bits. A failed check
      // reports 275, a broken unique index 2067, and both give 19, SQLITE_CONSTRAINT, after the
      // mask. Without this test a misspelt column would also count as a refusal, since it fails
      // too, but with a different primary code.
      EXPECT_EQ(done.error().database_code() & 0xff, SQLITE_CONSTRAINT) << done.error().message();
    }
    // A refused statement undoes only its own work, so an earlier statement of the same case, such
    // as the voiding of payment 1, is still in place here. ROLLBACK TO removes it but leaves the
    // savepoint on the stack; RELEASE then takes it off. Without the RELEASE the savepoints would
    // pile up inside one transaction that never ends.
    run(conn, "ROLLBACK TO attempt; RELEASE attempt");
  }
}

// Deleting a parent is expected to take its lines along through the foreign keys, over two levels
// for a pay run, whose stubs go and take their own lines with them. A bank line is not part of the
// journal entry it was matched to, so it must stay and merely lose the link.
TEST_F(Constraints, DeletingADocumentDeletesItsLines) {
  // The inserts hang new rows under entry 3, draft bill 3, pay run 1, recurring entry 1 and count
  // 1, and the deletes below then remove those parents. Entry 3 is made for this test because
  // entries 1 and 2 are named by bills and payments and couldn't be deleted.
  run(conn, R"sql(
    INSERT INTO journal_entries (id, date) VALUES (3, '2024-06-01');
    INSERT INTO journal_lines (id, entry_id, account_id, debit_cents) VALUES (30, 3, 2, 10);
    INSERT INTO journal_lines (id, entry_id, account_id, credit_cents) VALUES (31, 3, 25, 10);
    INSERT INTO bank_lines (account_id, date, amount_cents, journal_line_id) VALUES (2, '2024-06-01', 10, 30);
    INSERT INTO bill_lines (bill_id, amount_cents) VALUES (3, 100);
    INSERT INTO bill_attachments (bill_id, file_name, media_type, data) VALUES (3, 'a.pdf', 'application/pdf', x'25');
    INSERT INTO pay_stub_lines (pay_stub_id, kind, amount_cents) VALUES (1, 'regular', 100);
    INSERT INTO invoice_lines (invoice_id, unit_price_cents, amount_cents) VALUES (1, 100, 100);
    INSERT INTO recurring_lines (recurring_id, account_id, debit_cents) VALUES (1, 37, 5);
    INSERT INTO inventory_counts (id, date) VALUES (1, '2024-06-30');
    INSERT INTO inventory_count_lines (count_id, value_cents) VALUES (1, 500);

    DELETE FROM journal_entries WHERE id = 3;
    DELETE FROM bills WHERE id = 3;
    DELETE FROM pay_runs WHERE id = 1;
    DELETE FROM invoice_lines WHERE invoice_id = 1;
    DELETE FROM recurring_entries WHERE id = 1;
    DELETE FROM inventory_counts WHERE id = 1;
  )sql");
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM journal_lines WHERE entry_id = 3"), 0);
  // quote() turns a null into the text NULL, so it can't be confused with an empty value. The list
  // must have exactly one element, which also proves that the bank line itself survived.
  EXPECT_EQ(column_texts(conn, "SELECT quote(journal_line_id) FROM bank_lines"), std::vector<std::string>{"NULL"});
  // Whole tables can be counted because the base rows put nothing into them except stub 1, which
  // belongs to the deleted pay run. A base row added later to one of these tables under another
  // parent would break the zero.
  for (auto table :
       {"bill_lines", "bill_attachments", "pay_stubs", "pay_stub_lines", "recurring_lines", "inventory_count_lines"}) {
    EXPECT_EQ(int_of(conn, std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  // Posted documents name their entry, which therefore can't go.
  EXPECT_FALSE(conn.exec("DELETE FROM journal_entries WHERE id = 1"));
}

// Voids each side of the applications in turn and answers which applications still count.
std::vector<std::vector<std::string>> counted_as_sides_are_voided(db::Connection& conn, const std::string& view,
                                                                  const std::vector<std::string>& voids) {
  // Ends up with one more list than there are voids: the state before the first, then the state
  // after each. Nothing is undone in between, so the order of the voids matters to the result.
  std::vector<std::vector<std::string>> steps;
  steps.push_back(column_texts(conn, "SELECT id FROM " + view + " ORDER BY id"));
  for (auto& sql : voids) {
    // Runs before the view is read again, so the list pushed next already reflects this void and
    // all earlier ones.
    run(conn, sql);
    steps.push_back(column_texts(conn, "SELECT id FROM " + view + " ORDER BY id"));
  }
  return steps;
}

// An application is expected to count only while the documents on both of its sides are unvoided.
// The rows themselves must stay, so the test compares the views with counts of the tables
// underneath.
TEST_F(Constraints, VoidedDocumentsDropOutOfTheEffectiveViewsWhileTheirRowsStay) {
  // Sets up four applications so that each of the four reference columns can be the one that is
  // voided. Application 1 puts payment 1 on bill 1, 2 puts credit 2 on bill 5, 3 puts credit 4
  // against refund 2, and 4 puts payment 3 on bill 5. Bill 5, credit 4 and payment 1 are never
  // voided, so each application drops out because of one known side.
  run(conn, R"sql(
    INSERT INTO bills (id, vendor_id, bill_date, due_date, status, is_credit, journal_entry_id)
      VALUES (4, 1, '2024-05-01', '2024-05-31', 'posted', 1, 1), (5, 1, '2024-05-01', '2024-05-31', 'posted', 0, 1);
    INSERT INTO bill_payments (id, vendor_id, date, account_id, amount_cents, journal_entry_id)
      VALUES (3, 1, '2024-05-02', 2, 500, 2);
    INSERT INTO ap_allocations (id, date, payment_id, credit_id, bill_id, refund_id, amount_cents) VALUES
      (1, '2024-05-03', 1, NULL, 1, NULL, 100), (2, '2024-05-03', NULL, 2, 5, NULL, 100),
      (3, '2024-05-03', NULL, 4, NULL, 2, 100), (4, '2024-05-03', 3, NULL, 5, NULL, 100);
  )sql");
  // Bill 3 is missing because it is a draft; the other four are posted and not yet voided.
  EXPECT_EQ(column_texts(conn, "SELECT id FROM effective_bills ORDER BY id"),
            (std::vector<std::string>{"1", "2", "4", "5"}));
  // Each void takes away exactly one application. Bill 1 removes 1 through bill_id, bill 2 removes
  // 2 through credit_id, payment 2 removes 3 through refund_id, and payment 3 removes 4 through
  // payment_id. A view that forgot one of these joins would show the same list twice in a row. The
  // marker 'v' is enough, since voided_at has only to be set for the row to drop out.
  EXPECT_EQ(counted_as_sides_are_voided(
                conn, "effective_ap_allocations",
                {"UPDATE bills SET voided_at = 'v' WHERE id = 1", "UPDATE bills SET voided_at = 'v' WHERE id = 2",
                 "UPDATE bill_payments SET voided_at = 'v' WHERE id = 2",
                 "UPDATE bill_payments SET voided_at = 'v' WHERE id = 3"}),
            (std::vector<std::vector<std::string>>{{"1", "2", "3", "4"}, {"2", "3", "4"}, {"3", "4"}, {"4"}, {}}));
  EXPECT_EQ(column_texts(conn, "SELECT id FROM effective_bills ORDER BY id"), (std::vector<std::string>{"4", "5"}));
  // The view is empty by now, yet all four applications are still stored.
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM ap_allocations"), 4);

  // The customer side has the same shape: invoice 4 plays the part of bill 5, and credit 3 that of
  // credit 4. The new documents need numbers of their own, because INV-1001 and CN-1001 are
  // already used by the base rows and invoice numbers are unique.
  run(conn, R"sql(
    INSERT INTO invoices (id, customer_id, invoice_number, invoice_date, due_date, status, is_credit, journal_entry_id)
      VALUES (3, 1, 'CN-1002', '2024-05-01', '2024-05-31', 'posted', 1, 1),
             (4, 1, 'INV-1002', '2024-05-01', '2024-05-31', 'posted', 0, 1);
    INSERT INTO customer_payments (id, customer_id, date, account_id, amount_cents, journal_entry_id)
      VALUES (3, 1, '2024-05-02', 2, 500, 2);
    INSERT INTO ar_allocations (id, date, payment_id, credit_id, invoice_id, refund_id, amount_cents) VALUES
      (1, '2024-05-03', 1, NULL, 1, NULL, 100), (2, '2024-05-03', NULL, 2, 4, NULL, 100),
      (3, '2024-05-03', NULL, 3, NULL, 2, 100), (4, '2024-05-03', 3, NULL, 4, NULL, 100);
  )sql");
  // Voids, in order, the invoice of application 1, the credit of 2, the refund of 3 and the
  // payment of 4, so the lists shrink from the front just as on the vendor side.
  EXPECT_EQ(counted_as_sides_are_voided(
                conn, "effective_ar_allocations",
                {"UPDATE invoices SET voided_at = 'v' WHERE id = 1", "UPDATE invoices SET voided_at = 'v' WHERE id = 2",
                 "UPDATE customer_payments SET voided_at = 'v' WHERE id = 2",
                 "UPDATE customer_payments SET voided_at = 'v' WHERE id = 3"}),
            (std::vector<std::vector<std::string>>{{"1", "2", "3", "4"}, {"2", "3", "4"}, {"3", "4"}, {"4"}, {}}));
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM ar_allocations"), 4);

  // Gives one pay run for each outcome. Run 1 from the base rows was never posted, run 2 is posted
  // and counts, and run 3 is posted but then voided. Only run 2 may appear in the view, while the
  // table keeps all three.
  run(conn, R"sql(
    INSERT INTO pay_runs (id, pay_frequency, period_start, period_end, pay_date, status, journal_entry_id)
      VALUES (2, 'biweekly', '2024-05-15', '2024-05-28', '2024-05-31', 'posted', 2),
             (3, 'biweekly', '2024-05-29', '2024-06-11', '2024-06-14', 'posted', 2);
    UPDATE pay_runs SET voided_at = 'v' WHERE id = 3;
  )sql");
  EXPECT_EQ(column_texts(conn, "SELECT id FROM effective_pay_runs"), std::vector<std::string>{"2"});
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM pay_runs"), 3);
}

}  // namespace
