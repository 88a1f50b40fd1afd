#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "schema_helpers.hpp"
#include "support/temp_dir.hpp"

using schema_test::column_names;
using schema_test::column_texts;
using schema_test::int_of;
using schema_test::run;
using testing_support::TempDir;

namespace {

// Everything that makes up a schema: each object's definition and each table's columns.
std::vector<std::string> full_schema(db::Connection& conn) {
  auto schema = column_texts(conn,
                             "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') "
                             "FROM sqlite_master ORDER BY type, name");
  for (auto& table : column_texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    auto columns = column_texts(conn,
                                "SELECT cid || ' ' || name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                "ifnull(dflt_value, 'NULL') || ' ' || pk "
                                "FROM pragma_table_info('" +
                                    table + "') ORDER BY cid");
    for (auto& column : columns) schema.push_back(table + ": " + column);
  }
  return schema;
}

class Upgrade : public ::testing::Test {
protected:
  // A file as the program left it at `version`, with rows added by `rows`.
  void make_file_at(int version, const std::string& rows) {
    auto conn = db::open_at_version_for_tests(path(), version);
    ASSERT_TRUE(conn) << conn.error().message();
    ASSERT_EQ(int_of(*conn, "PRAGMA user_version"), version);
    run(*conn, rows);
  }
  db::Connection upgrade() {
    auto conn = db::open(path());
    EXPECT_TRUE(conn) << conn.error().message();
    if (!conn) return {};
    EXPECT_EQ(int_of(*conn, "PRAGMA user_version"), 31);
    return std::move(*conn);
  }
  std::filesystem::path path() const { return dir / "books.sqlite"; }
  TempDir dir;
};

const char* const version_one_rows = R"sql(
  INSERT INTO company_info (id, name, business_number) VALUES (1, 'Harbour Books', '123456789');
  INSERT INTO journal_entries (id, date, memo) VALUES (1, '2024-03-01', 'Owner investment');
  INSERT INTO journal_lines (entry_id, account_id, debit_cents) VALUES (1, 2, 500000);
  INSERT INTO journal_lines (entry_id, account_id, credit_cents) VALUES (1, 22, 500000);
)sql";

TEST_F(Upgrade, AFileFromVersionOneWithRowsEndsWithTheSchemaOfANewFile) {
  make_file_at(1, version_one_rows);
  auto upgraded = upgrade();

  TempDir fresh_dir;
  auto fresh = db::open(fresh_dir / "new.sqlite");
  ASSERT_TRUE(fresh) << fresh.error().message();
  EXPECT_EQ(full_schema(upgraded), full_schema(*fresh));

  EXPECT_EQ(column_texts(upgraded,
                         "SELECT name || ' ' || business_number || ' ' || setup_done || ' ' || "
                         "gst_hst_frequency || ' ' || is_demo FROM company_info"),
            std::vector<std::string>{"Harbour Books 123456789 1 annual 0"});
  EXPECT_EQ(int_of(upgraded, "SELECT count(*) FROM journal_lines WHERE entry_id = 1"), 2);
}

TEST_F(Upgrade, BillPaymentAmountsBecomeApplicationsDatedOnTheirPayment) {
  make_file_at(7, R"sql(
    INSERT INTO journal_entries (id, date) VALUES (1, '2024-04-01'), (2, '2024-04-10'), (3, '2024-04-20');
    INSERT INTO vendors (id, name) VALUES (1, 'Atlantic Paper');
    INSERT INTO bills (id, vendor_id, bill_date, due_date, status, total_cents, journal_entry_id)
      VALUES (1, 1, '2024-04-01', '2024-05-01', 'posted', 5000, 1), (2, 1, '2024-04-01', '2024-05-01', 'posted', 2500, 1);
    INSERT INTO bill_payments (id, vendor_id, date, account_id, amount_cents, journal_entry_id)
      VALUES (4, 1, '2024-04-10', 2, 6000, 2), (9, 1, '2024-04-20', 2, 1500, 3);
    INSERT INTO bill_payment_allocations (payment_id, bill_id, amount_cents)
      VALUES (4, 1, 5000), (4, 2, 1000), (9, 2, 1500);
  )sql");
  auto conn = upgrade();
  EXPECT_EQ(column_texts(conn,
                         "SELECT date || ' ' || payment_id || ' ' || bill_id || ' ' || amount_cents || ' ' || "
                         "quote(credit_id) || ' ' || quote(refund_id) FROM ap_allocations "
                         "ORDER BY payment_id, bill_id"),
            (std::vector<std::string>{"2024-04-10 4 1 5000 NULL NULL", "2024-04-10 4 2 1000 NULL NULL",
                                      "2024-04-20 9 2 1500 NULL NULL"}));
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM effective_ap_allocations"), 3);
  EXPECT_EQ(int_of(conn,
                   "SELECT count(*) FROM sqlite_master "
                   "WHERE name IN ('bill_payment_allocations', 'bill_paid', 'bill_payment_allocations_bill')"),
            0);
  EXPECT_EQ(column_texts(conn, "SELECT is_credit || is_opening FROM bills ORDER BY id"),
            (std::vector<std::string>{"00", "00"}));
}

TEST_F(Upgrade, CustomerApplicationsKeepTheirIdsAndTakeTheirPaymentsDate) {
  make_file_at(21, R"sql(
    INSERT INTO journal_entries (id, date) VALUES (1, '2024-06-01'), (2, '2024-06-15'), (3, '2024-06-20');
    INSERT INTO customers (id, name) VALUES (1, 'Bluenose Cafe');
    INSERT INTO invoices (id, customer_id, invoice_number, invoice_date, due_date, status, total_cents, journal_entry_id)
      VALUES (1, 1, 'INV-1001', '2024-06-01', '2024-07-01', 'posted', 8000, 1),
             (2, 1, 'INV-1002', '2024-06-01', '2024-07-01', 'posted', 3000, 1);
    INSERT INTO customer_payments (id, customer_id, date, account_id, amount_cents, journal_entry_id)
      VALUES (3, 1, '2024-06-15', 2, 9000, 2), (5, 1, '2024-06-20', 2, 2000, 3);
    INSERT INTO ar_allocations (id, payment_id, invoice_id, amount_cents)
      VALUES (7, 3, 1, 8000), (12, 3, 2, 1000), (20, 5, 2, 2000);
  )sql");
  auto conn = upgrade();
  EXPECT_EQ(column_texts(conn,
                         "SELECT id || ' ' || date || ' ' || payment_id || ' ' || invoice_id || ' ' || "
                         "amount_cents || ' ' || quote(credit_id) || ' ' || quote(refund_id) "
                         "FROM ar_allocations ORDER BY id"),
            (std::vector<std::string>{"7 2024-06-15 3 1 8000 NULL NULL", "12 2024-06-15 3 2 1000 NULL NULL",
                                      "20 2024-06-20 5 2 2000 NULL NULL"}));
  EXPECT_EQ(column_texts(conn, "SELECT id FROM effective_ar_allocations ORDER BY id"),
            (std::vector<std::string>{"7", "12", "20"}));
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'ar_allocations_new'"), 0);
  EXPECT_EQ(column_texts(conn, "SELECT credit_prefix || credit_next_number FROM invoice_settings"),
            std::vector<std::string>{"CN-1001"});
}

TEST_F(Upgrade, AFileWithJournalEntriesGetsNoMealsAccount) {
  make_file_at(27, R"sql(
    INSERT INTO journal_entries (id, date) VALUES (1, '2024-01-31');
    INSERT INTO journal_lines (entry_id, account_id, debit_cents) VALUES (1, 37, 120000);
    INSERT INTO journal_lines (entry_id, account_id, credit_cents) VALUES (1, 2, 120000);
  )sql");
  auto conn = upgrade();
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM accounts WHERE number = '6270'"), 0);
  // Held pay's account still arrives, with the next id.
  EXPECT_EQ(column_texts(conn, "SELECT id || ' ' || name FROM accounts WHERE number = '2240'"),
            std::vector<std::string>{"57 Employee Funds Held"});
}

TEST_F(Upgrade, ExistingPayStubLinesEarnVacationPayByTheirKind) {
  make_file_at(30, R"sql(
    INSERT INTO employees (id, first_name, last_name, hire_date, pay_frequency, pay_type, pay_rate_cents)
      VALUES (1, 'Ada', 'MacLeod', '2023-01-09', 'biweekly', 'hourly', 2200);
    INSERT INTO pay_runs (id, pay_frequency, period_start, period_end, pay_date)
      VALUES (1, 'biweekly', '2024-01-01', '2024-01-14', '2024-01-19');
    INSERT INTO pay_stubs (id, pay_run_id, employee_id) VALUES (1, 1, 1);
    INSERT INTO pay_stub_lines (pay_stub_id, kind, amount_cents) VALUES
      (1, 'regular', 100), (1, 'salary', 100), (1, 'overtime', 100), (1, 'holiday', 100), (1, 'bonus', 100),
      (1, 'other', 100), (1, 'vacation', 100), (1, 'vacation_payout', 100);
  )sql");
  auto conn = upgrade();
  EXPECT_EQ(column_texts(conn, "SELECT kind || ' ' || vacationable FROM pay_stub_lines ORDER BY id"),
            (std::vector<std::string>{"regular 1", "salary 1", "overtime 1", "holiday 1", "bonus 0", "other 1",
                                      "vacation 0", "vacation_payout 0"}));
  EXPECT_EQ(column_texts(conn, "SELECT held_cents || ' [' || held_note || '] ' || extra_tax_cents FROM employees"),
            std::vector<std::string>{"0 [] 0"});
}

TEST_F(Upgrade, AccountsTheOwnerChangedKeepTheirOwnNamesAndCodes) {
  make_file_at(7, R"sql(
    UPDATE accounts SET name = 'Petty Cash' WHERE number = '1000';
    UPDATE accounts SET name = 'Stock Count Adjustment' WHERE number = '5100';
    INSERT INTO accounts (number, name, type) VALUES
      ('3900', 'Partner Equity', 'equity'), ('2120', 'Sales Tax Owing', 'liability'),
      ('2240', 'Staff Loans', 'asset');
  )sql");
  auto conn = upgrade();
  EXPECT_EQ(column_texts(conn,
                         "SELECT number || ' ' || name || ' ' || type || ' ' || is_system || ' ' || "
                         "quote(gifi_code) FROM accounts WHERE number IN ('1000', '5100', '3900', '2120', "
                         "'2240', '1010') ORDER BY number"),
            (std::vector<std::string>{"1000 Petty Cash asset 0 NULL", "1010 Chequing Account asset 1 '1002'",
                                      "2120 Sales Tax Owing liability 0 NULL", "2240 Staff Loans asset 0 NULL",
                                      "3900 Partner Equity equity 0 NULL",
                                      "5100 Stock Count Adjustment cost_of_sales 1 NULL"}));
  // No journal entries yet, so Meals & Entertainment arrives.
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM accounts"), 58);
  EXPECT_EQ(int_of(conn, "SELECT count(*) FROM accounts WHERE number = '6270' AND gifi_code = '8523'"), 1);
}

}  // namespace
