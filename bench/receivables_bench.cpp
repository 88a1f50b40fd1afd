// Receivables speed on a generated company file of 5,000 customers, 100,000 posted invoices and
// 80,000 payments each applied in full to one invoice, as of a date that leaves about a third
// of the documents open. The aging and the statement of the largest customer run as their
// commands run them (domain call and JSON), each beside its floor: one hand-written statement
// giving the same per-customer bucket sums, or the same lines, on the same connection.
// Opening receivables of 5,000 rows run beside the bare inserts of the same rows; both inside a
// transaction that is rolled back, so neither counts a commit and the file stays as generated.
// Built, never run by ctest.
//
//   out/bench/bench_receivables_bench                       generates the file in a temporary folder
//   BEXLOR_BENCH_RECEIVABLES_BOOKS=/path/ar.sqlite ...       keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "db/connection.hpp"
#include "modules/modules.hpp"
#include "sales/receivables_json.hpp"

namespace {

using bench_support::must;
using bench_support::record_memory;

constexpr std::int64_t largest_customer = 1;
const std::string as_of = "2025-12-31";
const std::string statement_from = "2025-01-01";

// Everything is generated in SQL from counters: invoice i belongs to customer 1 when i is a
// multiple of ten, else to one of the others; four invoices in five are paid, each by its own
// payment, from 0 to 540 days after the invoice date.
constexpr const char* generation[] = {
    "PRAGMA synchronous = OFF",
    "BEGIN",
    "INSERT OR REPLACE INTO company_info (id, name) VALUES (1, 'Receivables Bench')",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
    "INSERT INTO customers (id, name, terms_days) SELECT i, CASE i WHEN 1 THEN 'Largest Customer Ltd.' "
    "ELSE 'Customer ' || i END, 30 FROM n",
    "CREATE TEMP TABLE gen_invoice AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "SELECT i, CASE WHEN i % 10 = 0 THEN 1 ELSE 2 + (i * 7919) % 4999 END AS customer, "
    "date('2021-01-01', '+' || (i * 1826 / 100000) || ' days') AS day, 1000 + (i * 37) % 50000 AS total FROM n",
    "INSERT INTO journal_entries (id, date, memo, source, source_id) "
    "SELECT i, day, 'Invoice INV-' || (1000 + i), 'invoice', i FROM gen_invoice",
    "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
    "SELECT i, (SELECT id FROM accounts WHERE number = '1100'), '', total, 0 FROM gen_invoice",
    "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
    "SELECT i, (SELECT id FROM accounts WHERE number = '4000'), '', 0, total FROM gen_invoice",
    "INSERT INTO invoices (id, customer_id, invoice_number, invoice_date, due_date, status, total_cents, "
    "journal_entry_id) "
    "SELECT i, customer, 'INV-' || (1000 + i), day, date(day, '+30 days'), 'posted', total, i FROM gen_invoice",
    "CREATE TEMP TABLE gen_payment AS SELECT row_number() OVER (ORDER BY i) AS k, i, customer, total, "
    "date(day, '+' || ((i * 13) % 541) || ' days') AS day FROM gen_invoice WHERE i % 5 <> 3",
    "INSERT INTO journal_entries (id, date, memo, source, source_id) "
    "SELECT 100000 + k, day, 'Payment', 'customer_payment', k FROM gen_payment",
    "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
    "SELECT 100000 + k, (SELECT id FROM accounts WHERE number = '1010'), '', total, 0 FROM gen_payment",
    "INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
    "SELECT 100000 + k, (SELECT id FROM accounts WHERE number = '1100'), '', 0, total FROM gen_payment",
    "INSERT INTO customer_payments (id, customer_id, date, account_id, reference, amount_cents, journal_entry_id) "
    "SELECT k, customer, day, (SELECT id FROM accounts WHERE number = '1010'), 'cheque ' || k, total, 100000 + k "
    "FROM gen_payment",
    "INSERT INTO ar_allocations (date, payment_id, invoice_id, amount_cents) SELECT day, k, i, total FROM gen_payment",
    "DROP TABLE gen_invoice",
    "DROP TABLE gen_payment",
    "COMMIT",  // no ANALYZE: a company file has no planner statistics
    "PRAGMA synchronous = FULL",
};

struct Books {
  std::filesystem::path path;
  bool temporary = false;
  db::Connection conn;

  Books() {
    if (const char* kept = std::getenv("BEXLOR_BENCH_RECEIVABLES_BOOKS")) {
      path = kept;
    } else {
      path = std::filesystem::temp_directory_path() / ("bexlor-ar-bench-" + std::to_string(::getpid()) + ".sqlite");
      temporary = true;
    }
    const bool fresh = !std::filesystem::exists(path);
    conn = must(db::open(path));
    if (!fresh) return;
    for (const char* sql : generation) must(conn.exec(sql));
    must(modules::set_enabled(conn, {"sales"}));
  }
  ~Books() {
    conn = db::Connection();
    if (temporary)
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
};

Books& books() {
  static Books instance;
  return instance;
}

// Steps every row of the floor query, reading each column.
void run_floor(benchmark::State& state, const std::string& sql) {
  auto& conn = books().conn;
  auto stmt = must(conn.prepare(sql));
  std::int64_t rows = 0;
  for (auto _ : state) rows = bench_support::read_every_row(stmt);
  state.counters["rows"] = static_cast<double>(rows);
  record_memory(state);
}

void BM_ReceivablesAging(benchmark::State& state) {
  std::size_t items = 0, customers = 0;
  must(sales::aging::build(books().conn, as_of));  // the first read of a fresh file is not the figure
  for (auto _ : state) {
    auto report = must(sales::aging::build(books().conn, as_of));
    customers = report.customers.size();
    items = 0;
    for (const auto& c : report.customers) items += c.items.size();
    auto json = sales::aging::to_json(report).dump();
    benchmark::DoNotOptimize(json);
  }
  state.counters["customers"] = static_cast<double>(customers);
  state.counters["open_items"] = static_cast<double>(items);
  record_memory(state);
}

// The aging's own share: the open items of every customer.
void BM_OpenItemsOfEveryCustomer(benchmark::State& state) {
  std::size_t items = 0;
  for (auto _ : state) {
    auto open = must(sales::allocations::open_items(books().conn, as_of, std::nullopt));
    items = open.size();
    benchmark::DoNotOptimize(open);
  }
  state.counters["open_items"] = static_cast<double>(items);
  record_memory(state);
}

// What is open on each document as of the date, aged and summed per customer in SQL.
void BM_ReceivablesAgingFloor(benchmark::State& state) {
  run_floor(
      state,
      "WITH applied AS (SELECT invoice_id AS doc, payment_id AS pay, amount_cents FROM effective_ar_allocations "
      " WHERE date <= '" +
          as_of +
          "'),"
          " open AS ("
          " SELECT i.customer_id AS customer, i.due_date AS due, i.total_cents - COALESCE((SELECT SUM(amount_cents) "
          " FROM applied a WHERE a.doc = i.id), 0) AS cents FROM invoices i WHERE i.status = 'posted' "
          " AND i.voided_at IS NULL AND i.is_credit = 0 AND i.invoice_date <= '" +
          as_of +
          "'"
          " UNION ALL SELECT p.customer_id, p.date, -(p.amount_cents - COALESCE((SELECT SUM(amount_cents) "
          " FROM applied a WHERE a.pay = p.id), 0)) FROM customer_payments p WHERE p.voided_at IS NULL "
          " AND p.is_refund = 0 AND p.date <= '" +
          as_of +
          "'),"
          " aged AS (SELECT customer, cents, CASE WHEN cents <= 0 THEN 0 ELSE "
          " CAST(julianday('" +
          as_of +
          "') - julianday(due) AS INTEGER) END AS days FROM open WHERE cents <> 0)"
          " SELECT c.id, c.name, SUM(CASE WHEN days <= 0 THEN cents ELSE 0 END), "
          " SUM(CASE WHEN days BETWEEN 1 AND 30 THEN cents ELSE 0 END), SUM(CASE WHEN days BETWEEN 31 AND 60 THEN "
          "cents ELSE 0 END), "
          " SUM(CASE WHEN days BETWEEN 61 AND 90 THEN cents ELSE 0 END), SUM(CASE WHEN days > 90 THEN cents ELSE 0 "
          "END), "
          " SUM(cents) FROM aged JOIN customers c ON c.id = aged.customer GROUP BY c.id "
          " ORDER BY c.name COLLATE NOCASE, c.id");
}

void BM_StatementOfTheLargestCustomer(benchmark::State& state) {
  std::size_t lines = 0, open = 0;
  for (auto _ : state) {
    auto statement = must(sales::statements::build(books().conn, largest_customer, statement_from, as_of));
    lines = statement.lines.size();
    open = statement.open.size();
    auto json = sales::statements::to_json(statement).dump();
    benchmark::DoNotOptimize(json);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["open"] = static_cast<double>(open);
  record_memory(state);
}

// The period's documents with their running balance from the balance brought forward.
void BM_StatementOfTheLargestCustomerFloor(benchmark::State& state) {
  run_floor(
      state,
      "WITH docs AS ("
      " SELECT invoice_date AS date, 'invoice' AS kind, id, invoice_number AS number, due_date, total_cents AS amount, "
      " 0 AS ord FROM invoices WHERE customer_id = 1 AND status = 'posted' AND voided_at IS NULL"
      " UNION ALL SELECT date, 'payment', id, NULLIF(reference, ''), NULL, -amount_cents, 1 FROM customer_payments "
      " WHERE customer_id = 1 AND voided_at IS NULL AND date <= '" +
          as_of +
          "')"
          " SELECT date, kind, id, number, due_date, MAX(amount, 0), MAX(-amount, 0), "
          " (SELECT COALESCE(SUM(amount), 0) FROM docs WHERE date < '" +
          statement_from +
          "') + "
          " SUM(amount) OVER (ORDER BY date, ord, id) FROM docs "
          " WHERE date BETWEEN '" +
          statement_from + "' AND '" + as_of + "' ORDER BY date, ord, id");
}

std::vector<sales::invoices::OpeningBalance> opening_rows() {
  std::vector<sales::invoices::OpeningBalance> rows;
  for (int r = 0; r < 5000; ++r)
    rows.push_back({1 + r, r % 2 ? std::optional<std::string>("OLD-" + std::to_string(r)) : std::nullopt, "2020-12-01",
                    "2020-12-31", 1000 + r});
  return rows;
}

std::int64_t account(db::Connection& conn, const char* number) {
  return must(conn.query_int64("SELECT id FROM accounts WHERE number = ?1", std::string(number)));
}

void BM_CreateOpeningReceivables5000(benchmark::State& state) {
  auto& conn = books().conn;
  const auto rows = opening_rows();
  const auto equity = account(conn, "3900");
  for (auto _ : state) {
    must(conn.exec("BEGIN"));
    auto ids = sales::invoices::create_opening_in(conn, equity, rows);
    if (!ids) state.SkipWithError(ids.error().message().c_str());
    must(conn.exec("ROLLBACK"));
  }
  record_memory(state);
}

// The same rows written by prepared inserts with nothing checked or looked up.
void BM_CreateOpeningReceivables5000Floor(benchmark::State& state) {
  auto& conn = books().conn;
  const auto rows = opening_rows();
  const auto equity = account(conn, "3900"), receivable = account(conn, "1100");
  auto invoice =
      must(conn.prepare("INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date, memo, status, "
                        "total_cents, is_opening, journal_entry_id) VALUES (?1, ?2, ?3, ?4, 'Opening balance', "
                        "'posted', ?5, 1, ?6)"));
  auto line =
      must(conn.prepare("INSERT INTO invoice_lines (invoice_id, account_id, description, quantity, unit_price_cents, "
                        "amount_cents) VALUES (?1, ?2, 'Opening balance', 100, ?3, ?3)"));
  auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, ?2, 'invoice')"));
  auto jline =
      must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
  for (auto _ : state) {
    must(conn.exec("BEGIN"));
    for (const auto& r : rows) {
      const std::string number = r.invoice_number.value_or("OPEN-" + std::to_string(r.customer_id));
      must(entry.reset());
      must(entry.bind_all(r.invoice_date, "Opening balance: invoice " + number));
      must(entry.run());
      const auto entry_id = conn.last_insert_rowid();
      for (auto [acct, debit, credit] : {std::tuple{receivable, r.amount_cents, std::int64_t{0}},
                                         std::tuple{equity, std::int64_t{0}, r.amount_cents}}) {
        must(jline.reset());
        must(jline.bind_all(entry_id, acct, std::string("Customer"), debit, credit));
        must(jline.run());
      }
      must(invoice.reset());
      must(invoice.bind_all(r.customer_id, number, r.invoice_date, r.due_date, r.amount_cents, entry_id));
      must(invoice.run());
      must(line.reset());
      must(line.bind_all(conn.last_insert_rowid(), equity, r.amount_cents));
      must(line.run());
    }
    must(conn.exec("ROLLBACK"));
  }
  record_memory(state);
}

}  // namespace

BENCHMARK(BM_ReceivablesAging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenItemsOfEveryCustomer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesAgingFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementOfTheLargestCustomer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementOfTheLargestCustomerFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOpeningReceivables5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOpeningReceivables5000Floor)->Unit(benchmark::kMillisecond);
