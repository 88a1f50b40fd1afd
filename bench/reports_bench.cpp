// Report speed on ten years of books: 500,000 entries, 1,000,000 lines, 100 accounts.
// Each report runs beside its floor: one hand-written grouped query giving the same figures,
// on the same connection. Built with the project, never run by ctest.
//
//   out/bench/bench_reports_bench                        generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...             keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_books.hpp"
#include "db/connection.hpp"
#include "gifi/report.hpp"
#include "reports/general_ledger.hpp"
#include "reports/statements.hpp"
#include "reports/trial_balance.hpp"
#include "t2125/statement.hpp"

namespace {

const char* const year_start = "2025-01-01";
const char* const year_end = "2025-12-31";

using namespace bench_books;

// Steps every row of a query, as a report reads it, keeping only a checksum.
void run_floor(benchmark::State& state, const char* sql, auto... params) {
  auto& conn = books().conn;
  auto stmt = must(conn.prepare(sql));
  for (auto _ : state) {
    must(stmt.reset());
    must(stmt.bind_all(params...));
    std::int64_t check = 0;
    while (must(stmt.step())) check += stmt.int64(1);
    benchmark::DoNotOptimize(check);
  }
}

void BM_TrialBalance(benchmark::State& state) {
  auto& conn = books().conn;
  for (auto _ : state) benchmark::DoNotOptimize(must(reports::trial_balance(conn, year_end)));
  record_memory(state);
}

void BM_TrialBalanceFloor(benchmark::State& state) {
  run_floor(state,
            "SELECT l.account_id, SUM(l.debit_cents - l.credit_cents) FROM journal_lines l "
            "JOIN journal_entries e ON e.id = l.entry_id JOIN accounts a ON a.id = l.account_id "
            "WHERE e.date <= ?1 AND (a.type IN ('asset', 'liability', 'equity') OR e.date >= ?2) "
            "GROUP BY l.account_id",
            year_end, year_start);
}

void BM_BalanceSheet(benchmark::State& state) {
  auto& conn = books().conn;
  for (auto _ : state) benchmark::DoNotOptimize(must(reports::balance_sheet(conn, year_end)));
  record_memory(state);
}

void BM_BalanceSheetFloor(benchmark::State& state) {
  run_floor(state,
            "SELECT l.account_id, SUM(l.debit_cents - l.credit_cents) FROM journal_lines l "
            "JOIN journal_entries e ON e.id = l.entry_id WHERE e.date <= ?1 GROUP BY l.account_id",
            year_end);
}

void BM_ProfitAndLoss(benchmark::State& state) {
  auto& conn = books().conn;
  for (auto _ : state) benchmark::DoNotOptimize(must(reports::profit_and_loss(conn, year_start, year_end)));
  record_memory(state);
}

void BM_ProfitAndLossFloor(benchmark::State& state) {
  run_floor(state,
            "SELECT l.account_id, SUM(l.debit_cents - l.credit_cents) FROM journal_lines l "
            "JOIN journal_entries e ON e.id = l.entry_id WHERE e.date BETWEEN ?1 AND ?2 GROUP BY l.account_id",
            year_start, year_end);
}

void BM_GeneralLedgerOneAccount(benchmark::State& state) {
  auto& conn = books().conn;
  std::int64_t account = books().ledger_account;
  std::size_t lines = 0;
  for (auto _ : state) {
    auto ledger = must(reports::general_ledger(conn, year_start, year_end, account));
    lines = ledger.empty() ? 0 : ledger.front().lines.size();
    benchmark::DoNotOptimize(ledger);
  }
  state.counters["lines"] = static_cast<double>(lines);
  record_memory(state);
}

// The same figures: the opening and the year's movement of the account, grouped.
void BM_GeneralLedgerFloor(benchmark::State& state) {
  run_floor(state,
            "SELECT l.account_id, SUM(CASE WHEN e.date < ?2 THEN l.debit_cents - l.credit_cents ELSE 0 END), "
            "SUM(l.debit_cents - l.credit_cents) FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
            "WHERE l.account_id = ?1 AND e.date <= ?3 GROUP BY l.account_id",
            books().ledger_account, year_start, year_end);
}

// Only reading the year's lines, in report order, without the opening.
void BM_GeneralLedgerLinesOnly(benchmark::State& state) {
  run_floor(state,
            "SELECT e.id, l.debit_cents - l.credit_cents, e.date, e.memo, l.description, e.source "
            "FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
            "WHERE l.account_id = ?1 AND e.date BETWEEN ?2 AND ?3 ORDER BY e.date, e.id, l.id",
            books().ledger_account, year_start, year_end);
}

// The tax schedules have no single-query floor; shown for their cost over one year.
void BM_GifiReport(benchmark::State& state) {
  auto& conn = books().conn;
  for (auto _ : state) benchmark::DoNotOptimize(must(gifi::build(conn, year_start, year_end)));
  record_memory(state);
}

void BM_T2125Report(benchmark::State& state) {
  auto& conn = books().conn;
  for (auto _ : state) benchmark::DoNotOptimize(must(t2125::build(conn, year_start, year_end)));
  record_memory(state);
}

}  // namespace

BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitAndLoss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitAndLossFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralLedgerOneAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralLedgerFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralLedgerLinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifiReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_T2125Report)->Unit(benchmark::kMillisecond);
