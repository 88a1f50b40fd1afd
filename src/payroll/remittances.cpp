/*
 * Works out what payroll owes for each month of pay dates and books the payment. One query groups
 * the stubs of effective runs by month, and each row is folded into CPP, EI and tax totals.
 * Recording a payment runs the same query again inside a transaction, then writes a journal entry
 * and a payroll_remittances row together. The query reads that row back as the paid date, which is
 * what stops a month from being recorded twice.
 */
#include "payroll/remittances.hpp"

#include <cstdio>

#include "db/connection.hpp"
#include "db/rows.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "payroll/calc.hpp"
#include "payroll/mod.hpp"
#include "payroll/run_support.hpp"

namespace payroll::runs {
namespace {

// Each column is summed by itself: SQLite refuses an overflowing SUM, while an overflowing
// sum of columns within a row would quietly turn into a floating-point value.
constexpr std::string_view summary_sql =
    "WITH months AS (SELECT substr(r.pay_date, 1, 7) AS month, MAX(r.pay_date) AS last_pay_date, "
    "SUM(s.gross_cents) AS gross, SUM(s.cpp_cents) AS cpp, SUM(s.cpp2_cents) AS cpp2, "
    "SUM(s.employer_cpp_cents) AS employer_cpp, SUM(s.employer_cpp2_cents) AS employer_cpp2, "
    "SUM(s.ei_cents) AS ei, SUM(s.employer_ei_cents) AS employer_ei, SUM(s.federal_tax_cents) AS federal, "
    "SUM(s.provincial_tax_cents) AS provincial, SUM(s.extra_tax_cents) AS extra "
    "FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
    "WHERE substr(r.pay_date, 1, 4) = ?1 GROUP BY 1) "
    "SELECT month, gross, cpp, cpp2, employer_cpp, employer_cpp2, ei, employer_ei, federal, provincial, extra, "
    "(SELECT count(*) FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
    "WHERE r.pay_date = months.last_pay_date AND s.gross_cents > 0), "
    "(SELECT paid_date FROM payroll_remittances p WHERE p.month = months.month) "
    "FROM months ORDER BY month";

// Adds the given columns of one row; an overflow comes out as an error when the sum's value is
// taken.
Result<std::int64_t> checked_sum(const db::Statement& row, std::initializer_list<int> columns) {
  money::Sum sum;
  for (int column : columns) {
    BEX_ASSIGN(auto part, db::rows::int64(row, column));
    sum += part;
  }
  return sum.value();
}

// Column numbers follow the outer SELECT of summary_sql, so a column inserted there shifts the
// ones read here.
Result<RemittanceMonth> month_from_row(const db::Statement& row) {
  RemittanceMonth m;
  BEX_ASSIGN(m.month, db::rows::text(row, 0));
  BEX_ASSIGN(m.gross_cents, db::rows::int64(row, 1));
  // Columns 2 to 5 are CPP and CPP2, first the employees' and then the employer's: 500, 20, 500
  // and 20 give 1040.
  BEX_ASSIGN(m.cpp_cents, checked_sum(row, {2, 3, 4, 5}));
  BEX_ASSIGN(m.ei_cents, checked_sum(row, {6, 7}));
  // Extra tax that employees asked for is remitted along with federal and provincial tax.
  BEX_ASSIGN(m.tax_cents, checked_sum(row, {8, 9, 10}));
  BEX_ASSIGN(m.employees_last_period, db::rows::int64(row, 11));
  BEX_ASSIGN(m.paid_date, db::rows::optional_text(row, 12));
  money::Sum total;
  total += m.cpp_cents;
  total += m.ei_cents;
  total += m.tax_cents;
  BEX_ASSIGN(m.total_cents, total.value());
  m.due_date = due_date(m.month);
  return m;
}

// One possible debit of the payment entry, its account still given by number and not yet looked
// up.
struct RemittanceLine {
  std::string_view account;
  std::string_view description;
  std::int64_t amount_cents;
};

}  // namespace

Result<std::vector<RemittanceMonth>> remittances(db::Connection& conn, std::int32_t year) {
  BEX_ASSIGN(auto stmt, db::rows::bound(conn, summary_sql, year_text(year)));
  auto months = db::rows::read_all<RemittanceMonth>(stmt, month_from_row);
  // An overflowing SUM fails while the rows are being read, so the error is translated here.
  if (!months) return fail(sql_sum_error(months.error()));
  return months;
}

// December rolls over into the next year: "2024-12" gives "2025-01-15", while "2024-03" gives
// "2024-04-15".
std::string due_date(std::string_view month) {
  auto [year, number] = calc::year_month(month);
  if (number == 12) {
    ++year;
    number = 1;
  } else {
    ++number;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-15", static_cast<int>(year), static_cast<int>(number));
  return text;
}

Result<std::int64_t> record_remittance(db::Connection& conn, std::string_view month, std::string_view paid_date) {
  // The length is tested before the year is cut out. The rest of the text needs no check of its
  // own, since a malformed month matches none in the summary and is refused below.
  auto year = month.size() < 4 ? std::nullopt : read_int32(month.substr(0, 4));
  if (!year) return invalid("Invalid month.");
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(bool valid_date, db::is_valid_date(c, paid_date));
    if (!valid_date) return invalid("Enter the date you paid.");
    // Recomputed within the transaction, so the amounts booked and the paid check rest on the same
    // state of the data.
    BEX_ASSIGN(auto months, remittances(c, *year));
    // Points into months, which must stay unchanged until the entry and the row are written.
    const RemittanceMonth* found = nullptr;
    for (const auto& m : months)
      if (m.month == month) found = &m;
    if (!found) return invalid("There's no posted payroll for that month.");
    if (found->paid_date) return invalid("That month's remittance has already been recorded.");

    ledger::NewJournalEntry entry;
    // The entry is dated when the money was paid; the month it settles appears in the memo alone.
    entry.date = std::string(paid_date);
    entry.memo = "Payroll remittance for " + std::string(month);
    const RemittanceLine debits[] = {
        {"2200", "CPP", found->cpp_cents}, {"2210", "EI", found->ei_cents}, {"2220", "Income tax", found->tax_cents}};
    // Accounts are looked up only for the lines made, so a missing 2210 is no matter in a month without EI.
    for (const auto& line : debits) {
      if (line.amount_cents <= 0) continue;
      BEX_ASSIGN(auto account, ledger::account_id_by_number(c, line.account));
      entry.lines.push_back({account, std::string(line.description), line.amount_cents, 0});
    }
    // One credit balances the debits: CPP of 119000, no EI and tax of 80000 make two debits and a
    // credit of 199000.
    BEX_ASSIGN(auto bank, ledger::account_id_by_number(c, "1010"));
    entry.lines.push_back({bank, "Payment to Receiver General", 0, found->total_cents});
    // The entry goes in first because the remittance row stores its id.
    BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(c, entry, source::payroll_remittance, std::nullopt));
    BEX_TRY(c.execute(
        "INSERT INTO payroll_remittances (month, paid_date, amount_cents, journal_entry_id) VALUES (?1, ?2, ?3, ?4)",
        month, paid_date, found->total_cents, entry_id));
    return entry_id;
  });
}

}  // namespace payroll::runs
