// The demo's sample books, built by demo::create with the clock fixed, read back from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "companies/info.hpp"
#include "db/connection.hpp"
#include "demo/demo.hpp"
#include "demo/seed.hpp"
#include "demo_clock.hpp"
#include "reports/trial_balance.hpp"
#include "support/temp_dir.hpp"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Returns each row as text, numbers included, so one nested vector type can be compared for any
// query. A query that can't be prepared or read fails the test and gives no rows.
Rows rows(db::Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare(sql);
  // error() may only be called on a failed result, hence the condition inside the message.
  EXPECT_TRUE(stmt) << (stmt ? "" : stmt.error().message());
  if (!stmt) return {};
  auto all = stmt->collect([](db::Statement& row) {
    std::vector<std::string> out;
    for (int c = 0; c < row.column_count(); ++c) out.push_back(row.optional_text(c).value_or("NULL"));
    return out;
  });
  EXPECT_TRUE(all);
  return all ? *all : Rows{};
}

class DemoBooks : public demo_testing::FixedClock {
protected:
  testing_support::TempDir dir;

  // The clock is set before demo::create, because the sample dates are counted from the local day
  // at build time. The connection is moved out to the test, where it is destroyed before the
  // fixture's folder.
  db::Connection build(const std::string& utc) {
    at(utc);
    auto made = demo::create(dir.path());
    EXPECT_TRUE(made) << (made ? "" : made.error().message());
    auto conn = db::open(dir / "demo.sqlite");
    EXPECT_TRUE(conn);
    return std::move(*conn);
  }
};

TEST_F(DemoBooks, DayCountsFromTheLocalDate) {
  at("2027-03-10 02:00:00");  // 22:00 on the 9th in Halifax
  // No demo is built here: day() needs just a connection, and the fixed clock reaches it through
  // SQLite.
  auto conn = db::open(dir / "any.sqlite");
  ASSERT_TRUE(conn);
  // Counting from the UTC date would give 2026-11-30, 2027-03-10 and 2027-03-15 in these three
  // checks, each a day too late.
  EXPECT_EQ(demo::day(*conn, -100).value(), "2026-11-29");
  EXPECT_EQ(demo::day(*conn, 0).value(), "2027-03-09");
  EXPECT_EQ(demo::day(*conn, 5).value(), "2027-03-14");
}

// Ids follow the order in which the sample is written, not the dates. A bill's payment comes
// straight after it, so the payment of 2027-01-11 for AAW-1041 precedes the bill of 2026-12-30.
// All dates are fixed distances from the build day: the owner's investment on 2026-11-30 is 100
// days back.
TEST_F(DemoBooks, BuiltOnTheTenthHoldsEveryDocumentInOrder) {
  auto conn = build("2027-03-10 15:00:00");
  auto info = companies::info(conn, "demo.sqlite");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->details.name, "Harbourview Outfitters (Demo)");
  EXPECT_TRUE(info->demo);
  EXPECT_TRUE(info->setup_done);
  EXPECT_EQ(info->modules, (std::vector<std::string>{"sales_tax", "purchases", "sales", "inventory", "payroll"}));

  // Entries in id order: source, date, memo.
  Rows expected_entries = {
      {"manual", "2026-11-30", "Owner's investment"},
      {"bill", "2026-12-15", "Bill AAW-1041 from Alderwick Apparel Wholesale"},
      {"bill_payment", "2027-01-11", ""},
      {"bill", "2026-12-30", "Bill BFS-2207 from Brightwater Footwear Supply"},
      {"bill_payment", "2027-01-27", ""},
      {"bill", "2026-12-10", "Bill RENT-1 from Cobblestone Quay Properties"},
      {"bill_payment", "2026-12-10", ""},
      {"bill", "2027-01-09", "Bill RENT-2 from Cobblestone Quay Properties"},
      {"bill_payment", "2027-01-09", ""},
      {"bill", "2027-02-08", "Bill RENT-3 from Cobblestone Quay Properties"},
      {"bill_payment", "2027-02-08", ""},
      {"bill", "2027-01-19", "Bill NP-558812 from Northpoint Electric Co-operative"},
      {"bill_payment", "2027-01-21", ""},
      {"bill", "2027-02-18", "Bill MOS-7731 from Mistral Office Supply"},
      {"bill_payment", "2027-02-18", ""},
      {"owner_reimbursement", "2027-02-08", "Reimbursement to owner (e-Transfer)"},
      {"bill", "2027-01-19", "Bill BFS-2290 from Brightwater Footwear Supply"},
      {"bill", "2027-02-13", "Bill AAW-1088 from Alderwick Apparel Wholesale"},
  };
  // The weekly sales are written newest first: w = 1 gives 2027-03-03 and w = 13 gives 2026-12-09.
  for (int w = 1; w <= 13; ++w) {
    // The base date is spelled out, so the expected dates don't depend on the clock that the build
    // used.
    auto date = rows(conn, "SELECT date('2027-03-10', '-" + std::to_string(7 * w) + " days')")[0][0];
    expected_entries.push_back({"manual", date, "Weekly store sales (POS deposit)"});
  }
  // These lie 62, 32 and 2 days before the build day, oldest first, unlike the weekly sales.
  for (const char* date : {"2027-01-07", "2027-02-06", "2027-03-08"})
    expected_entries.push_back({"manual", date, "Card processing fees"});
  expected_entries.push_back({"invoice", "2027-01-29", ""});
  // This payment settles the invoice above it and is written before the next invoice, although its
  // date is later.
  expected_entries.push_back({"customer_payment", "2027-02-11", ""});
  expected_entries.push_back({"invoice", "2027-02-03", ""});
  expected_entries.push_back({"invoice", "2027-02-26", ""});
  // Paydays are 14 days apart, the last one four days before the build day.
  for (const char* date : {"2026-12-26", "2027-01-09", "2027-01-23", "2027-02-06", "2027-02-20", "2027-03-06"})
    expected_entries.push_back({"payroll", date, ""});
  // The remittance for February is dated on the build day itself. A build on the 9th makes none,
  // as a later test shows.
  expected_entries.push_back({"payroll_remittance", "2027-03-10", "Payroll remittance for 2027-02"});

  auto entries = rows(conn, "SELECT source, date, memo FROM journal_entries ORDER BY id");
  // The loop below indexes both lists with i, so a difference in length has to end the test here.
  // The total is 18 + 13 + 3 + 4 + 6 + 1 = 45.
  ASSERT_EQ(entries.size(), expected_entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(entries[i][0], expected_entries[i][0]);
    EXPECT_EQ(entries[i][1], expected_entries[i][1]);
    // Memos the documents make themselves are checked only where they are the sample's own.
    if (!expected_entries[i][2].empty()) EXPECT_EQ(entries[i][2], expected_entries[i][2]);
  }
  // Dates are stored as year-month-day text, so comparing them as text also compares them in time.
  EXPECT_EQ(rows(conn, "SELECT count(*) FROM journal_entries WHERE date > '2027-03-10'")[0][0], "0");
  // Sample entries have lines without descriptions and balance.
  EXPECT_EQ(rows(conn,
                 "SELECT count(*) FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
                 "WHERE e.source = 'manual' AND l.description <> ''")[0][0],
            "0");
  EXPECT_EQ(rows(conn,
                 "SELECT count(*) FROM (SELECT entry_id FROM journal_lines GROUP BY entry_id "
                 "HAVING sum(debit_cents) <> sum(credit_cents))")[0][0],
            "0");
  // Amounts are in cents and run from the newest week back. They rise by 42522 within each group
  // of four, from 361722 to 489288, and each group starts 12312 below the one before: 361722,
  // 349410, 337098, 324786.
  EXPECT_EQ(rows(conn,
                 "SELECT l.debit_cents FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
                 "WHERE e.memo = 'Weekly store sales (POS deposit)' AND l.debit_cents > 0 ORDER BY e.id"),
            (Rows{{"361722"},
                  {"404244"},
                  {"446766"},
                  {"489288"},
                  {"349410"},
                  {"391932"},
                  {"434454"},
                  {"476976"},
                  {"337098"},
                  {"379620"},
                  {"422142"},
                  {"464664"},
                  {"324786"}}));

  // The status stays "posted" for the seven bills that are paid as well. What has been paid shows
  // in the allocations, which the next query reads.
  EXPECT_EQ(rows(conn, "SELECT bill_number, total_cents, status FROM bills ORDER BY id"),
            (Rows{{"AAW-1041", "318060", "posted"},
                  {"BFS-2207", "275424", "posted"},
                  {"RENT-1", "250800", "posted"},
                  {"RENT-2", "250800", "posted"},
                  {"RENT-3", "250800", "posted"},
                  {"NP-558812", "18810", "posted"},
                  {"MOS-7731", "10146", "posted"},
                  {"BFS-2290", "90060", "posted"},
                  {"AAW-1088", "180120", "posted"}}));
  // The join gives one row per allocation, so seven rows with the full bill totals mean that each
  // payment settles one bill completely. Payments from 1010 take cheque numbers 1001 to 1005 in
  // order, while the two from 2500 have none.
  EXPECT_EQ(rows(conn,
                 "SELECT b.bill_number, a.number, p.cheque_number, p.amount_cents FROM bill_payments p "
                 "JOIN accounts a ON a.id = p.account_id JOIN ap_allocations x ON x.payment_id = p.id "
                 "JOIN bills b ON b.id = x.bill_id ORDER BY p.id"),
            (Rows{{"AAW-1041", "1010", "1001", "318060"},
                  {"BFS-2207", "1010", "1002", "275424"},
                  {"RENT-1", "1010", "1003", "250800"},
                  {"RENT-2", "1010", "1004", "250800"},
                  {"RENT-3", "1010", "1005", "250800"},
                  {"NP-558812", "2500", "NULL", "18810"},
                  {"MOS-7731", "2500", "NULL", "10146"}}));
  // DISTINCT folds the three rent bills into one row, so they must share exactly the same text.
  EXPECT_EQ(rows(conn, "SELECT DISTINCT description FROM bill_lines WHERE description LIKE 'Monthly rent%'"),
            (Rows{{"Monthly rent, 1720 Wharfside St."}}));
  EXPECT_EQ(rows(conn, "SELECT address_line1 FROM company_info"), (Rows{{"1720 Wharfside Street"}}));
  // The first two invoices fall due 15 days after their dates and the third after 30. On
  // 2027-03-10, INV-1002 is therefore 20 days past due and INV-1003 is not yet due.
  EXPECT_EQ(rows(conn, "SELECT invoice_number, total_cents, due_date FROM invoices ORDER BY id"),
            (Rows{{"INV-1001", "193800", "2027-02-13"},
                  {"INV-1002", "51300", "2027-02-18"},
                  {"INV-1003", "153900", "2027-03-28"}}));
  // The one payment equals the total of INV-1001, which leaves 51300 + 153900 = 205200 owed by
  // customers.
  EXPECT_EQ(rows(conn, "SELECT reference, amount_cents FROM customer_payments"), (Rows{{"Cheque 4471", "193800"}}));
  // Grouping by status also catches leftover runs: one in any other status would add a second row.
  EXPECT_EQ(rows(conn, "SELECT status, count(*) FROM pay_runs GROUP BY status"), (Rows{{"posted", "6"}}));
  EXPECT_EQ(rows(conn, "SELECT month, paid_date FROM payroll_remittances"), (Rows{{"2027-02", "2027-03-10"}}));

  // The owner is still owed bill g.
  EXPECT_EQ(rows(conn,
                 "SELECT sum(credit_cents) - sum(debit_cents) FROM journal_lines l JOIN accounts a "
                 "ON a.id = l.account_id WHERE a.number = '2500'")[0][0],
            "10146");
  auto balance = reports::trial_balance(conn, "2027-03-10");
  ASSERT_TRUE(balance);
  EXPECT_EQ(balance->total_debit_cents, balance->total_credit_cents);
}

TEST_F(DemoBooks, NoRemittanceBeforeTheTenthAndTodayIsTheLocalDay) {
  // 02:00 UTC on the 10th is still the 9th in Halifax.
  auto conn = build("2027-03-10 02:00:00");
  EXPECT_EQ(rows(conn, "SELECT count(*) FROM payroll_remittances")[0][0], "0");
  // The newest entry is the card fee from two days before the local day, the 9th. The oldest is
  // again 100 days back.
  EXPECT_EQ(rows(conn, "SELECT max(date) FROM journal_entries")[0][0], "2027-03-07");
  EXPECT_EQ(rows(conn, "SELECT min(date) FROM journal_entries")[0][0], "2026-11-29");
}

TEST_F(DemoBooks, PayDatesWithoutRatesLeaveNoPostedRunAndTheDemoStillBuilds) {
  // None of the pay dates before this build day can be posted, and that must not make demo::create
  // fail, which build() checks.
  auto conn = build("2028-06-15 16:00:00");
  // Only posted runs are counted, so runs left in another status are allowed.
  EXPECT_EQ(rows(conn, "SELECT count(*) FROM pay_runs WHERE status = 'posted'")[0][0], "0");
  // Without posted runs there is nothing to remit, even though the 15th is past the 10th.
  EXPECT_EQ(rows(conn, "SELECT count(*) FROM payroll_remittances")[0][0], "0");
  EXPECT_EQ(rows(conn, "SELECT count(*) FROM journal_entries WHERE source = 'payroll'")[0][0], "0");
  EXPECT_EQ(rows(conn, "SELECT is_demo FROM company_info")[0][0], "1");
}

}  // namespace
