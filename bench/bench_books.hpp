#pragma once
// Ten years of books for the benchmarks: 500,000 entries, 1,000,000 lines, 100 accounts, dated
// 2016-01-01 to 2025-12-31. BEXLOR_BENCH_BOOKS=/path/books.sqlite keeps (and reuses) the file.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "db/connection.hpp"

namespace bench_books {

using bench_support::die;
using bench_support::must;
using bench_support::record_memory;

constexpr int entry_count = 500'000;
constexpr int account_count = 100;
constexpr int day_count = 3653;  // 2016-01-01 .. 2025-12-31

inline void generate(db::Connection& conn) {
  must(conn.exec("BEGIN"));
  must(conn.execute("INSERT OR REPLACE INTO company_info (id, name, fiscal_year_start_month) VALUES (1, 'Bench', 1)"));
  const char* types[] = {"asset", "liability", "equity", "revenue", "cost_of_sales", "expense"};
  int existing = static_cast<int>(must(conn.query_int64("SELECT COUNT(*) FROM accounts")));
  for (int i = existing; i < account_count; ++i)
    must(conn.execute("INSERT INTO accounts (number, name, type) VALUES (?1, ?2, ?3)", std::to_string(7000 + i),
                      "Bench account " + std::to_string(i), std::string(types[i % 6])));
  std::vector<std::int64_t> accounts;
  {
    auto stmt = must(conn.prepare("SELECT id FROM accounts ORDER BY id"));
    while (must(stmt.step())) accounts.push_back(stmt.int64(0));
  }
  std::vector<std::string> dates;
  {
    auto stmt =
        must(conn.prepare("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n + 1 < ?1) "
                          "SELECT date('2016-01-01', '+' || n || ' days') FROM d"));
    must(stmt.bind(1, day_count));
    while (must(stmt.step())) dates.push_back(stmt.text(0));
  }
  auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, ?2, 'manual')"));
  auto line =
      must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                        "VALUES (?1, ?2, '', ?3, ?4)"));
  std::mt19937_64 random(20260101);
  std::uniform_int_distribution<std::size_t> pick(0, accounts.size() - 1);
  std::uniform_int_distribution<std::int64_t> amount(1, 500'000);
  for (int i = 0; i < entry_count; ++i) {
    const std::string& date = dates[static_cast<std::size_t>(static_cast<long long>(i) * day_count / entry_count)];
    must(entry.reset());
    must(entry.bind_all(date, "Entry " + std::to_string(i)));
    must(entry.run());
    std::int64_t entry_id = conn.last_insert_rowid();
    std::size_t debit = pick(random), credit = pick(random);
    while (credit == debit) credit = pick(random);
    std::int64_t cents = amount(random);
    must(line.reset());
    must(line.bind_all(entry_id, accounts[debit], cents, std::int64_t{0}));
    must(line.run());
    must(line.reset());
    must(line.bind_all(entry_id, accounts[credit], std::int64_t{0}, cents));
    must(line.run());
  }
  must(conn.exec("COMMIT"));  // no ANALYZE: a company file has no planner statistics
}

struct Books {
  std::filesystem::path path;
  bool temporary = false;
  db::Connection conn;
  std::int64_t ledger_account = 0;

  Books() {
    if (const char* kept = std::getenv("BEXLOR_BENCH_BOOKS")) {
      path = kept;
    } else {
      path = std::filesystem::temp_directory_path() / ("bexlor-bench-" + std::to_string(::getpid()) + ".sqlite");
      temporary = true;
    }
    bool fresh = !std::filesystem::exists(path);
    conn = must(db::open(path));
    if (fresh) generate(conn);
    ledger_account = must(conn.query_int64("SELECT id FROM accounts WHERE number = '1010'"));
  }
  ~Books() {
    conn.close();
    if (temporary)
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
};

inline Books& books() {
  static Books instance;
  return instance;
}

}  // namespace bench_books
