// Payables on 2,000 vendors and 100,000 posted bills of three lines (a tenth of them part paid).
// Each operation runs beside its floor: the same rows written, or read, by hand-written SQL on
// the same connection. Built with the project, never run by ctest.
//
//   out/bench/bench_payables_bench                        generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...             keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "commands/dispatch.hpp"
#include "db/connection.hpp"
#include "json.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"

namespace {

constexpr int vendor_count = 2'000;
constexpr int bill_count = 100'000;

using bench_support::die;
using bench_support::must;
using bench_support::record_memory;

std::string date_of(int day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 2021 + day / 365, d = day % 365, month = 0;
  while (d >= lengths[month]) d -= lengths[month++];
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, d + 1);
  return text;
}

struct Books {
  std::filesystem::path dir, file;
  bool keep = false;
  std::int64_t purchases = 0, rent = 0, payable = 0, paid_tax = 0, chequing = 0, hst = 0;

  Books() {
    if (const char* kept = std::getenv("BEXLOR_BENCH_BOOKS")) {
      file = kept;
      keep = true;
    } else {
      dir = std::filesystem::temp_directory_path() / ("bexlor-payables-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir);
      file = dir / "books.sqlite";
    }
    bool fresh = !std::filesystem::exists(file);
    auto conn = must(db::open(file));
    auto id = [&](const char* number) { return must(conn.query_int64("SELECT id FROM accounts WHERE number = ?1", number)); };
    purchases = id("5000");
    rent = id("6100");
    payable = id("2000");
    paid_tax = id("2110");
    chequing = id("1010");
    hst = must(conn.query_int64("SELECT id FROM tax_codes WHERE code = 'HST-ON'"));
    if (fresh) fill(conn);
  }
  ~Books() {
    if (keep) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void fill(db::Connection& conn) {
    must(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Bench')"));
    auto tx = must(db::Transaction::begin(conn));
    auto vendor = must(conn.prepare("INSERT INTO vendors (name, terms_days, email) VALUES (?1, 30, ?2)"));
    for (int v = 1; v <= vendor_count; ++v) {
      must(vendor.reset());
      must(vendor.bind_all("Vendor " + std::to_string(v), "ap" + std::to_string(v) + "@example.com"));
      must(vendor.run());
    }
    auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source, source_id) VALUES (?1, ?2, 'bill', ?3)"));
    auto jline = must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto bill = must(conn.prepare("INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, status, tax_cents, "
                                  "total_cents) VALUES (?1, ?2, ?3, ?4, 'posted', ?5, ?6)"));
    auto bline = must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, tax_code_id, "
                                   "tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto link = must(conn.prepare("UPDATE bills SET journal_entry_id = ?2 WHERE id = ?1"));
    auto payment = must(conn.prepare("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, "
                                     "journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto applied = must(conn.prepare("INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) "
                                     "VALUES (?1, ?2, ?3, ?4)"));
    const std::int64_t amounts[3] = {10000, 2500, 499};
    for (int b = 0; b < bill_count; ++b) {
      std::int64_t vendor_id = 1 + b % vendor_count;
      std::string date = date_of(b % 1500), due = date_of(b % 1500 + 30);
      std::string number = "INV-" + std::to_string(b);
      std::int64_t tax = 1300 + 325 + 65, total = 12999 + tax;
      must(bill.reset());
      must(bill.bind_all(vendor_id, number, date, due, tax, total));
      must(bill.run());
      std::int64_t bill_id = conn.last_insert_rowid();
      for (auto amount : amounts) {
        must(bline.reset());
        must(bline.bind_all(bill_id, amount == 2500 ? rent : purchases, "Goods", amount, hst, amount * 13 / 100));
        must(bline.run());
      }
      must(entry.reset());
      must(entry.bind_all(date, "Bill " + number + " from Vendor " + std::to_string(vendor_id), bill_id));
      must(entry.run());
      std::int64_t entry_id = conn.last_insert_rowid();
      auto post_line = [&](std::int64_t account, std::int64_t debit, std::int64_t credit) {
        must(jline.reset());
        must(jline.bind_all(entry_id, account, "Goods", debit, credit));
        must(jline.run());
      };
      post_line(purchases, 10000, 0);
      post_line(rent, 2500, 0);
      post_line(purchases, 499, 0);
      post_line(paid_tax, tax, 0);
      post_line(payable, 0, total);
      must(link.reset());
      must(link.bind_all(bill_id, entry_id));
      must(link.run());
      if (b % 10 == 0) {
        must(entry.reset());
        must(entry.bind_all(date, "Payment", std::nullopt));
        must(entry.run());
        std::int64_t paid_entry = conn.last_insert_rowid();
        must(payment.reset());
        must(payment.bind_all(vendor_id, date, chequing, 5000, paid_entry));
        must(payment.run());
        must(applied.reset());
        must(applied.bind_all(date, conn.last_insert_rowid(), bill_id, 5000));
        must(applied.run());
      }
    }
    // No ANALYZE: the program never runs it, so the planner works without statistics, as here.
    must(tx.commit());
  }
};

Books& books() {
  static Books instance;
  return instance;
}

// The company file opened as the open company, and the real command table.
struct Host {
  commands::AppState state;
  AppPaths paths = AppPaths::fixed(std::filesystem::temp_directory_path(), std::nullopt);
  commands::Context context{state, paths};

  Host() {
    auto conn = must(db::open(books().file));
    state.with_slot([&](std::optional<commands::OpenCompany>& slot) {
      slot = commands::OpenCompany{books().file.filename().string(), std::move(conn)};
      return 0;
    });
  }
  std::string call(std::string_view name, const std::string& args) {
    auto answer = commands::run_command(context, *commands::find_command(name), args);
    if (!answer.ok) die(Error::invalid(answer.json));
    return std::move(answer.json);
  }
  template <class F>
  void with_conn(F&& f) {
    must(state.with_conn([&](db::Connection& conn) -> Status {
      f(conn);
      return {};
    }));
  }
};

Host& host() {
  static Host instance;
  return instance;
}

std::string five_taxed_lines(int n) {
  auto& b = books();
  Json lines = Json::array();
  for (int i = 0; i < 5; ++i)
    lines.push_back({{"accountId", i % 2 ? b.rent : b.purchases}, {"description", "Line " + std::to_string(i)},
                     {"amountCents", 1000 + 17 * i}, {"taxCodeId", b.hst}});
  return Json{{"bill", {{"vendorId", 1 + n % vendor_count}, {"billNumber", "B-" + std::to_string(n)},
                        {"billDate", "2025-06-15"}, {"dueDate", "2025-07-15"}, {"lines", lines}}},
              {"post", true}}
      .dump();
}

void BM_SaveBillFiveTaxedLines(benchmark::State& state) {
  auto& h = host();
  static int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(h.call("save_bill", five_taxed_lines(n++)));
  record_memory(state);
}
BENCHMARK(BM_SaveBillFiveTaxedLines)->Unit(benchmark::kMicrosecond);

// The floor: the bill, its five lines, its entry of seven lines and the link, in one transaction,
// statements prepared once.
void BM_SaveBillFloor(benchmark::State& state) {
  auto& b = books();
  host().with_conn([&](db::Connection& conn) {
    auto bill = must(conn.prepare("INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, memo, tax_cents, "
                                  "total_cents) VALUES (?1, ?2, '2025-06-15', '2025-07-15', '', ?3, ?4)"));
    auto bline = must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, tax_code_id, "
                                   "tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source, source_id) VALUES ('2025-06-15', ?1, 'bill', ?2)"));
    auto jline = must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto link = must(conn.prepare("UPDATE bills SET status = 'posted', journal_entry_id = ?2 WHERE id = ?1"));
    static int n = 0;
    for (auto _ : state) {
      must(conn.exec("BEGIN DEFERRED"));
      std::int64_t tax = 0, total = 0;
      for (int i = 0; i < 5; ++i) tax += (1000 + 17 * i) * 13 / 100, total += 1000 + 17 * i;
      total += tax;
      std::string number = "F-" + std::to_string(n++);
      must(bill.reset());
      must(bill.bind_all(1 + n % vendor_count, number, tax, total));
      must(bill.run());
      std::int64_t bill_id = conn.last_insert_rowid();
      for (int i = 0; i < 5; ++i) {
        must(bline.reset());
        must(bline.bind_all(bill_id, i % 2 ? b.rent : b.purchases, "Line", 1000 + 17 * i, b.hst, (1000 + 17 * i) * 13 / 100));
        must(bline.run());
      }
      must(entry.reset());
      must(entry.bind_all("Bill " + number, bill_id));
      must(entry.run());
      std::int64_t entry_id = conn.last_insert_rowid();
      for (int i = 0; i < 7; ++i) {
        must(jline.reset());
        std::int64_t amount = i < 5 ? 1000 + 17 * i : (i == 5 ? tax : total);
        must(jline.bind_all(entry_id, i == 6 ? b.payable : b.purchases, "Line", i < 6 ? amount : 0, i < 6 ? 0 : amount));
        must(jline.run());
      }
      must(link.reset());
      must(link.bind_all(bill_id, entry_id));
      must(link.run());
      must(conn.exec("COMMIT"));
    }
  });
  record_memory(state);
}
BENCHMARK(BM_SaveBillFloor)->Unit(benchmark::kMicrosecond);

void BM_ListBillsAllVendors(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state) benchmark::DoNotOptimize(h.call("list_bills", R"({"vendorId": null})"));
  record_memory(state);
}
BENCHMARK(BM_ListBillsAllVendors)->Unit(benchmark::kMillisecond);

// The domain read alone, without the JSON the command writes.
void BM_ListBillsRecordsOnly(benchmark::State& state) {
  host().with_conn([&](db::Connection& conn) {
    for (auto _ : state) benchmark::DoNotOptimize(must(payables::bills::list(conn, std::nullopt)));
  });
  record_memory(state);
}
BENCHMARK(BM_ListBillsRecordsOnly)->Unit(benchmark::kMillisecond);

// The floor: the same rows and sums by one bare query, stepped and kept as plain values.
void BM_ListBillsFloor(benchmark::State& state) {
  host().with_conn([&](db::Connection& conn) {
    auto stmt = must(conn.prepare(
        "SELECT b.id, b.vendor_id, v.name, b.bill_number, b.bill_date, b.total_cents, "
        "(SELECT COALESCE(SUM(e.amount_cents), 0) FROM effective_ap_allocations e WHERE e.bill_id = b.id OR e.credit_id = b.id) "
        "FROM bills b JOIN vendors v ON v.id = b.vendor_id ORDER BY b.bill_date DESC, b.id DESC"));
    for (auto _ : state) {
      must(stmt.reset());
      std::int64_t check = 0;
      std::vector<std::string> names;
      while (must(stmt.step())) {
        check += stmt.int64(5) - stmt.int64(6);
        names.push_back(stmt.text(2));
      }
      benchmark::DoNotOptimize(check);
      benchmark::DoNotOptimize(names);
    }
  });
  record_memory(state);
}
BENCHMARK(BM_ListBillsFloor)->Unit(benchmark::kMillisecond);

void BM_ListVendors(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state) benchmark::DoNotOptimize(h.call("list_vendors", R"({"today": "2025-06-01"})"));
  record_memory(state);
}
BENCHMARK(BM_ListVendors)->Unit(benchmark::kMillisecond);

void BM_ListVendorsRecordsOnly(benchmark::State& state) {
  host().with_conn([&](db::Connection& conn) {
    for (auto _ : state) benchmark::DoNotOptimize(must(payables::vendors::list(conn, "2025-06-01")));
  });
  record_memory(state);
}
BENCHMARK(BM_ListVendorsRecordsOnly)->Unit(benchmark::kMillisecond);

// The floor: every vendor's balance and overdue part by one grouped query, plus the vendor rows.
void BM_ListVendorsFloor(benchmark::State& state) {
  host().with_conn([&](db::Connection& conn) {
    auto totals = must(conn.prepare(
        "SELECT b.vendor_id, SUM(b.total_cents - COALESCE(a.cents, 0)), "
        "SUM(CASE WHEN b.due_date < '2025-06-01' THEN b.total_cents - COALESCE(a.cents, 0) ELSE 0 END) "
        "FROM effective_bills b LEFT JOIN (SELECT bill_id, SUM(amount_cents) AS cents FROM effective_ap_allocations "
        "GROUP BY bill_id) a ON a.bill_id = b.id GROUP BY b.vendor_id"));
    auto vendors = must(conn.prepare("SELECT id, name, contact_name, phone, email, is_active FROM vendors "
                                     "ORDER BY is_active DESC, name COLLATE NOCASE"));
    for (auto _ : state) {
      must(totals.reset());
      std::int64_t check = 0;
      while (must(totals.step())) check += totals.int64(1) + totals.int64(2);
      must(vendors.reset());
      std::vector<std::string> names;
      while (must(vendors.step())) names.push_back(vendors.text(1));
      benchmark::DoNotOptimize(check);
      benchmark::DoNotOptimize(names);
    }
  });
  record_memory(state);
}
BENCHMARK(BM_ListVendorsFloor)->Unit(benchmark::kMillisecond);

}  // namespace
