// The payroll records on a year of 1,000 biweekly employees × 26 posted runs: the T4 return and
// the remittance summary, each beside its floor (the same sums by one hand-written grouped
// query on the same file), and the ROE worksheet of a weekly employee with 60 weeks of runs.
// Built with the project, never run by ctest.
//
//   out/bench/bench_payroll_records_bench                generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...            keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <string>

#include "bench_support.hpp"
#include "db/connection.hpp"
#include "payroll/employees.hpp"
#include "payroll/opening.hpp"
#include "payroll/remittances.hpp"
#include "payroll/roe.hpp"
#include "payroll/t4.hpp"

namespace {

constexpr int employee_count = 1'000;
constexpr int biweekly_runs = 26;
constexpr int weekly_runs = 60;

using bench_support::must;
using bench_support::read_every_row;
using bench_support::record_memory;

// The index must differ between employees: it sets the last name and the hourly rate. Adding 10000
// keeps the number at five digits, so names sort as text in index order.
payroll::Employee staff(int i, const std::string& frequency) {
  payroll::Employee e;
  e.first_name = "Staff";
  e.last_name = "Member " + std::to_string(10000 + i);
  e.hire_date = "2020-01-06";
  // One in fifty, starting with index 0, has a birth date and turns 18 in mid-2026; the others
  // have none on file.
  e.birth_date = i % 50 == 0 ? std::optional<std::string>("2008-06-15") : std::nullopt;
  e.sin = "046454286";
  e.address_line1 = "12 Water St";
  e.city = "Lunenburg";
  e.address_province = "NS";
  e.postal_code = "B0J 2C0";
  e.province = "NS";
  e.pay_frequency = frequency;
  e.pay_type = "hourly";
  e.pay_rate_cents = 1850 + i;
  e.default_hours = 8000;
  e.vacation_pay_mode = "accrue";
  return e;
}

// Posted runs stored with their stubs' frozen figures, as posting leaves them.
void store_run(db::Connection& conn, const std::string& frequency, const std::string& period_end,
               const std::string& pay_date, std::int64_t first_employee, int employees) {
  must(
      conn.execute("INSERT INTO pay_runs (pay_frequency, period_start, period_end, pay_date, status) "
                   "VALUES (?1, ?2, ?2, ?3, 'posted')",
                   frequency, period_end, pay_date));
  // The run's id must be taken before the first stub is inserted, which would replace the last
  // rowid.
  auto run = conn.last_insert_rowid();
  auto stub = must(conn.prepare(
      "INSERT INTO pay_stubs (pay_run_id, employee_id, gross_cents, cpp_cents, cpp2_cents, ei_cents, "
      "federal_tax_cents, provincial_tax_cents, employer_cpp_cents, employer_ei_cents, vacation_accrued_cents) "
      "VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7, ?4, ?8, ?9)"));
  auto line = must(conn.prepare(
      "INSERT INTO pay_stub_lines (pay_stub_id, kind, hours, rate_cents, amount_cents) VALUES (?1, 'regular', 8000, "
      "?2, ?3)"));
  // Expects consecutive employee ids from first_employee on, which holds for staff saved one after
  // another into a new file.
  for (std::int64_t e = first_employee; e < first_employee + employees; ++e) {
    // Equals 80 hours at 1850 + e cents, the rate stored on the stub's line, where hours are in
    // hundredths (8000). Employee 1 gets 148080.
    std::int64_t gross = 148000 + e * 80;
    must(stub.reset());
    // Integer arithmetic that multiplies first and drops the fraction: for 148080, 595 / 10000
    // gives 8810 and 163 / 10000 gives 2413. The employer's cpp reuses ?4 and so equals the
    // employee's.
    must(stub.bind_all(run, e, gross, gross * 595 / 10000, gross * 163 / 10000, gross / 10, gross / 12,
                       gross * 228 / 10000, gross * 4 / 100));
    must(stub.run());
    must(line.reset());
    // The last rowid is still that of the stub just inserted, which ties the line to it.
    must(line.bind_all(conn.last_insert_rowid(), 1850 + e, gross));
    must(line.run());
  }
}

// Lets SQLite do the calendar arithmetic, leap years included. The start must be a valid date,
// since SQLite answers NULL otherwise and the result is dereferenced.
std::string date_plus(db::Connection& conn, const std::string& from, int days) {
  return *must(conn.query_optional_text("SELECT date(?1, ?2)", from, std::to_string(days) + " days"));
}

struct Books {
  bench_support::BooksFile file{"records-bench"};
  // Declared after file because it opens that path; members are destroyed in reverse, so the
  // connection closes before file is destroyed.
  db::Connection conn = must(db::open(file.file));
  std::int64_t roe_id = 0;

  Books() {
    if (file.fresh) {
      // Everything up to COMMIT is one transaction, which spares a commit per row and keeps a
      // half-generated set of books from being stored.
      must(conn.exec("BEGIN"));
      must(conn.exec("INSERT INTO company_info (id, name, payroll_number) VALUES (1, 'Bench Co', '123456789RP0001')"));
      for (int i = 0; i < employee_count; ++i) must(payroll::employees::save(conn, staff(i, "biweekly")));
      // A tenth of the staff started the year elsewhere.
      for (std::int64_t e = 1; e <= employee_count; e += 10)
        must(payroll::opening::save(conn, {e, 2026, "2026-01-02", 100000, 5000, 0, 1600, 9000, 6000}));
      for (int n = 0; n < biweekly_runs; ++n) {
        // Period ends step by 14 days from 2026-01-10 and pay follows six days later, so the first
        // run is paid on 2026-01-16.
        auto end = date_plus(conn, "2026-01-10", 14 * n);
        store_run(conn, "biweekly", end, date_plus(conn, end, 6), 1, employee_count);
      }
      must(conn.exec("INSERT INTO journal_entries (date) VALUES ('2026-12-31')"));
      // Dates compare as text: '2026-11-20' sorts before '2026-12' but '2026-12-04' after it, so
      // January to November are remitted and December is left open. It runs before the weekly runs
      // are stored, so their deductions are not in these amounts.
      must(
          conn.exec("INSERT INTO payroll_remittances SELECT substr(r.pay_date, 1, 7), '2026-12-31', "
                    "SUM(s.cpp_cents + s.employer_cpp_cents + s.ei_cents + s.employer_ei_cents + "
                    "s.federal_tax_cents + s.provincial_tax_cents), 1 FROM pay_stubs s JOIN pay_runs r "
                    "ON r.id = s.pay_run_id WHERE r.pay_date < '2026-12' GROUP BY 1"));
      // Index 1,000 follows the biweekly staff's 0 to 999, so the name stays unique.
      auto weekly = must(payroll::employees::save(conn, staff(employee_count, "weekly")));
      for (int n = 0; n < weekly_runs; ++n) {
        // Sixty periods end from 2025-01-03 to 2026-02-20, each paid five days later. The last
        // eight are paid in 2026 and so also count in that year's figures.
        auto end = date_plus(conn, "2025-01-03", 7 * n);
        store_run(conn, "weekly", end, date_plus(conn, end, 5), weekly, 1);
      }
      payroll::roe::Roe roe;
      roe.employee_id = weekly;
      roe.reason_code = "E";
      roe.first_day_worked = "2025-01-01";
      // Counting starts at 0, so the last of the 60 runs is number 59 and ends on 2026-02-20. This
      // date has to follow weekly_runs for the record to end with the last stored run.
      roe.final_period_end = date_plus(conn, "2025-01-03", 7 * (weekly_runs - 1));
      roe.last_day_paid = roe.final_period_end;
      roe.expected_recall = "not_returning";
      must(payroll::roe::save(conn, roe));
      must(conn.exec("COMMIT"));
    }
    // Read from the table so that new and kept books take the same path; generation saves a single
    // record, which MAX finds.
    roe_id = must(conn.query_int64("SELECT MAX(id) FROM roes"));
  }
};

Books& books() {
  static Books instance;
  return instance;
}

void BM_T4Return(benchmark::State& state) {
  // The first call generates or opens the books, before the timed loop begins.
  auto& b = books();
  for (auto _ : state) benchmark::DoNotOptimize(must(payroll::t4::build(b.conn, 2026)));
  record_memory(state);
}
BENCHMARK(BM_T4Return)->Unit(benchmark::kMillisecond);

// Floor of the T4 return: every employee's year sums in one grouped query.
void BM_FloorT4Grouped(benchmark::State& state) {
  auto& b = books();
  // Yields a row for each of 1,001 employees, the weekly one included. It adds up stubs only, so
  // the opening figures of a tenth of the staff are not part of it.
  auto stmt = must(b.conn.prepare(
      "SELECT s.employee_id, SUM(s.gross_cents), SUM(s.cpp_cents), SUM(s.cpp2_cents), SUM(s.ei_cents), "
      "SUM(s.federal_tax_cents), SUM(s.provincial_tax_cents), SUM(s.extra_tax_cents), SUM(s.employer_cpp_cents), "
      "SUM(s.employer_cpp2_cents), SUM(s.employer_ei_cents) FROM pay_stubs s JOIN effective_pay_runs r "
      "ON r.id = s.pay_run_id WHERE substr(r.pay_date, 1, 4) = '2026' GROUP BY s.employee_id"));
  for (auto _ : state) benchmark::DoNotOptimize(read_every_row(stmt));
  record_memory(state);
}
BENCHMARK(BM_FloorT4Grouped)->Unit(benchmark::kMillisecond);

void BM_PayrollRemittances(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) benchmark::DoNotOptimize(must(payroll::runs::remittances(b.conn, 2026)));
  record_memory(state);
}
BENCHMARK(BM_PayrollRemittances)->Unit(benchmark::kMillisecond);

// Floor of the summary: the month sums in one grouped query.
void BM_FloorRemittancesGrouped(benchmark::State& state) {
  auto& b = books();
  // Groups by the first seven characters of the pay date, such as 2026-01, and reads only stubs
  // and runs, not the remittances already recorded.
  auto stmt = must(b.conn.prepare(
      "SELECT substr(r.pay_date, 1, 7), SUM(s.gross_cents), SUM(s.cpp_cents + s.cpp2_cents + s.employer_cpp_cents + "
      "s.employer_cpp2_cents), SUM(s.ei_cents + s.employer_ei_cents), SUM(s.federal_tax_cents + "
      "s.provincial_tax_cents + s.extra_tax_cents) FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
      "WHERE substr(r.pay_date, 1, 4) = '2026' GROUP BY 1 ORDER BY 1"));
  for (auto _ : state) benchmark::DoNotOptimize(read_every_row(stmt));
  record_memory(state);
}
BENCHMARK(BM_FloorRemittancesGrouped)->Unit(benchmark::kMillisecond);

void BM_RoeWorksheetWeekly60Weeks(benchmark::State& state) {
  auto& b = books();
  // The record's employee has 60 runs with one stub and one line each, among the stubs of 1,000
  // others.
  for (auto _ : state) benchmark::DoNotOptimize(must(payroll::roe::worksheet(b.conn, b.roe_id)));
  record_memory(state);
}
BENCHMARK(BM_RoeWorksheetWeekly60Weeks)->Unit(benchmark::kMillisecond);

}  // namespace
