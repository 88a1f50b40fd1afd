// Posting one 4-line entry through the single posting path, commit included, on a company
// file of 100,000 entries, beside the floor: the same rows inserted bare in one transaction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/connection.hpp"
#include "ledger/manual_entries.hpp"
#include "ledger/posting.hpp"

namespace {

constexpr int existing_entries = 100000;

struct BigBooks {
  std::filesystem::path dir;
  db::Connection conn;
  std::int64_t accounts[4] = {};

  BigBooks() {
    dir = std::filesystem::temp_directory_path() / ("bexlor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto opened = db::open(dir / "books.sqlite");
    if (!opened) throw std::runtime_error(opened.error().message());
    conn = std::move(*opened);
    const char* numbers[] = {"1010", "4000", "2100", "6100"};
    for (int i = 0; i < 4; ++i)
      accounts[i] = *conn.query_int64("SELECT id FROM accounts WHERE number = ?1", numbers[i]);
    (void)conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Bench')");
    (void)conn.execute("UPDATE company_info SET locked_through = '2019-12-31'");
    fill();
  }
  ~BigBooks() {
    conn.close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void fill() {
    auto tx = db::Transaction::begin(conn);
    auto entry = conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, 'Sale', 'manual')");
    auto line = conn.prepare(
        "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
        "VALUES (?1, ?2, '', ?3, ?4)");
    for (int i = 0; i < existing_entries; ++i) {
      std::string date =
          "202" + std::to_string(i % 5) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
      (void)entry->reset();
      (void)entry->bind(1, date);
      (void)entry->run();
      std::int64_t id = conn.last_insert_rowid();
      for (const auto& l : four_lines().lines) {
        (void)line->reset();
        (void)line->bind_all(id, l.account_id, l.debit_cents, l.credit_cents);
        (void)line->run();
      }
    }
    (void)tx->commit();
  }

  ledger::NewJournalEntry four_lines() const {
    return {"2024-06-15",
            "Till sale",
            {{accounts[0], "till", 11500, 0},
             {accounts[1], "goods", 0, 9000},
             {accounts[2], "HST", 0, 1500},
             {accounts[3], "fee", 0, 1000}}};
  }
};

BigBooks& books() {
  static BigBooks instance;
  return instance;
}

void BM_PostEntryThroughLedger(benchmark::State& state) {
  auto& b = books();
  const auto entry = b.four_lines();
  for (auto _ : state) {
    auto id = db::in_transaction(
        b.conn, [&](db::Connection& c) { return ledger::insert_journal_entry(c, entry, "manual", std::nullopt); });
    if (!id) state.SkipWithError(id.error().message().c_str());
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_PostEntryThroughLedger)->Unit(benchmark::kMicrosecond);

// The floor: the same five rows with statements prepared once, in one transaction each.
void BM_BareSqliteInsertsOfTheSameRows(benchmark::State& state) {
  auto& b = books();
  const auto entry = b.four_lines();
  auto head = b.conn.prepare("INSERT INTO journal_entries (date, memo, source, source_id) VALUES (?1, ?2, ?3, ?4)");
  auto line = b.conn.prepare(
      "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (auto _ : state) {
    (void)b.conn.exec("BEGIN DEFERRED");
    (void)head->reset();
    (void)head->bind_all(entry.date, entry.memo, "manual", std::nullopt);
    (void)head->run();
    std::int64_t id = b.conn.last_insert_rowid();
    for (const auto& l : entry.lines) {
      (void)line->reset();
      (void)line->bind_all(id, l.account_id, l.description, l.debit_cents, l.credit_cents);
      (void)line->run();
    }
    if (!b.conn.exec("COMMIT")) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_BareSqliteInsertsOfTheSameRows)->Unit(benchmark::kMicrosecond);

// The same two without the commit's sync to disk, to show the ledger's own share.
void BM_PostEntryThroughLedgerNoSync(benchmark::State& state) {
  (void)books().conn.exec("PRAGMA synchronous = OFF");
  BM_PostEntryThroughLedger(state);
  (void)books().conn.exec("PRAGMA synchronous = FULL");
}
BENCHMARK(BM_PostEntryThroughLedgerNoSync)->Unit(benchmark::kMicrosecond);

void BM_BareSqliteInsertsNoSync(benchmark::State& state) {
  (void)books().conn.exec("PRAGMA synchronous = OFF");
  BM_BareSqliteInsertsOfTheSameRows(state);
  (void)books().conn.exec("PRAGMA synchronous = FULL");
}
BENCHMARK(BM_BareSqliteInsertsNoSync)->Unit(benchmark::kMicrosecond);

// Reading back: one year of the journal (about 20,000 entries, two queries) and one entry.
void BM_ListOneYearOfEntries(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    auto listed = ledger::list_journal_entries(b.conn, "2022-01-01", "2022-12-31");
    if (!listed) state.SkipWithError(listed.error().message().c_str());
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_ListOneYearOfEntries)->Unit(benchmark::kMillisecond);

void BM_GetOneEntry(benchmark::State& state) {
  auto& b = books();
  for (auto _ : state) {
    auto entry = ledger::get_journal_entry(b.conn, 5000);
    if (!entry) state.SkipWithError(entry.error().message().c_str());
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(BM_GetOneEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
