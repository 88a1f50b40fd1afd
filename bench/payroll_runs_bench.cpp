// Pay runs on 1,000 biweekly employees with 25 posted runs: the 26th run created and posted, one
// change of a stub's lines on that 1,000-stub draft, its detail and the list. Each runs beside
// its floor: the year-to-date sums of all 1,000 in one grouped query, and the bare inserts of the
// stubs and lines in one transaction. Built with the project, never run by ctest.
//
//   out/bench/bench_payroll_runs_bench                   generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...            keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.hpp"
#include "db/connection.hpp"
#include "payroll/employees.hpp"
#include "payroll/runs.hpp"

namespace {

constexpr int employee_count = 1'000;
constexpr int posted_runs = 25;

using bench_support::must;
using bench_support::record_memory;
namespace runs = payroll::runs;

// The biweekly period ending on day 14 × (n + 1) of 2026 (n from 0), paid six days later.
runs::NewPayRun period(int n) {
  auto day = [&](int offset) {
    auto conn = must(db::open(":memory:"));
    return *must(conn.query_optional_text("SELECT date('2026-01-01', ?1)", "+" + std::to_string(offset) + " days"));
  };
  return {"biweekly", day(14 * n), day(14 * n + 13), day(14 * n + 19)};
}

struct Books {
  std::filesystem::path dir, file;
  db::Connection conn;
  std::int64_t draft = 0, draft_stub = 0;

  Books() {
    if (const char* kept = std::getenv("BEXLOR_BENCH_BOOKS")) {
      file = kept;
    } else {
      dir = std::filesystem::temp_directory_path() / ("bexlor-payroll-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir);
      file = dir / "books.sqlite";
    }
    bool fresh = !std::filesystem::exists(file);
    conn = must(db::open(file));
    if (fresh) {
      must(conn.exec("BEGIN"));
      for (int i = 0; i < employee_count; ++i) {
        payroll::Employee e;
        e.first_name = "Staff";
        e.last_name = "Member " + std::to_string(10000 + i);
        e.hire_date = "2020-01-06";
        e.province = "NS";
        e.pay_frequency = "biweekly";
        e.pay_type = i % 3 == 0 ? "salary" : "hourly";
        e.pay_rate_cents = i % 3 == 0 ? 5'200'000 : 1850 + i;
        e.default_hours = 8000;
        e.vacation_pay_mode = i % 2 == 0 ? "each_pay" : "accrue";
        must(payroll::employees::save(conn, e));
      }
      must(conn.exec("COMMIT"));
      for (int n = 0; n < posted_runs; ++n) must(runs::post(conn, must(runs::create(conn, period(n)))));
    }
    draft = must(conn.query_int64("SELECT COALESCE(MAX(id), 0) FROM pay_runs WHERE status = 'draft'"));
    if (draft == 0) draft = must(runs::create(conn, period(posted_runs)));
    draft_stub = must(conn.query_int64("SELECT MIN(id) FROM pay_stubs WHERE pay_run_id = ?1", draft));
  }
  ~Books() {
    conn.close();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

Books& books() {
  static Books instance;
  return instance;
}

void BM_CreateAndPostRun26(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    auto run = must(runs::create(b.conn, period(posted_runs)));
    must(runs::post(b.conn, run));
    state.PauseTiming();
    must(runs::void_run(b.conn, run));  // out of every later figure again
    state.ResumeTiming();
  }
  record_memory(state);
}
BENCHMARK(BM_CreateAndPostRun26)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SetStubLinesOn1000StubDraft(benchmark::State& state) {
  auto& b = books();
  std::int64_t hours = 8000;
  for (auto _ : state) {
    hours = hours == 8000 ? 8100 : 8000;
    must(runs::set_stub_lines(b.conn, b.draft_stub, {{"regular", "Regular hours", hours, 1850, 0, std::nullopt}}));
  }
  record_memory(state);
}
BENCHMARK(BM_SetStubLinesOn1000StubDraft)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GetPayRun26(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) benchmark::DoNotOptimize(must(runs::get(b.conn, b.draft)));
  record_memory(state);
}
BENCHMARK(BM_GetPayRun26)->Unit(benchmark::kMillisecond);

void BM_ListPayRuns(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) benchmark::DoNotOptimize(must(runs::list(b.conn)));
  record_memory(state);
}
BENCHMARK(BM_ListPayRuns)->Unit(benchmark::kMillisecond);

// Floor of the detail read: the year-to-date sums of all 1,000 employees in one grouped query.
void BM_FloorYtdGrouped(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    auto stmt = must(b.conn.query("SELECT s.employee_id, " + runs::summed_columns("s.") +
                                      " FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id"
                                      " WHERE substr(r.pay_date, 1, 4) = '2026' AND r.id <> ?1 GROUP BY s.employee_id",
                                  b.draft));
    std::int64_t rows = 0;
    must(stmt.each([&](db::Statement&) { ++rows; }));
    benchmark::DoNotOptimize(rows);
  }
  record_memory(state);
}
BENCHMARK(BM_FloorYtdGrouped)->Unit(benchmark::kMillisecond);

// Floor of creating a run: the bare inserts of the run, its 1,000 stubs and their lines, in one transaction.
void BM_FloorInsertStubsAndLines(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    must(b.conn.exec("BEGIN"));
    must(
        b.conn.execute("INSERT INTO pay_runs (pay_frequency, period_start, period_end, pay_date) "
                       "VALUES ('biweekly', '2026-12-10', '2026-12-23', '2026-12-29')"));
    auto run = b.conn.last_insert_rowid();
    auto stub = must(b.conn.prepare("INSERT INTO pay_stubs (pay_run_id, employee_id) VALUES (?1, ?2)"));
    auto line =
        must(b.conn.prepare("INSERT INTO pay_stub_lines (pay_stub_id, kind, hours, rate_cents, amount_cents) "
                            "VALUES (?1, 'regular', 8000, 1850, 148000)"));
    for (std::int64_t e = 1; e <= employee_count; ++e) {
      must(stub.reset());
      must(stub.bind_all(run, e));
      must(stub.run());
      must(line.reset());
      must(line.bind(1, b.conn.last_insert_rowid()));
      must(line.run());
    }
    must(b.conn.exec("ROLLBACK"));
  }
  record_memory(state);
}
BENCHMARK(BM_FloorInsertStubsAndLines)->Unit(benchmark::kMillisecond);

}  // namespace
