// Payables on 2,000 vendors and 100,000 posted bills of three lines (a tenth of them part paid).
// Each operation runs beside its floor: the same rows written, or read, by hand-written SQL on
// the same connection. Built with the project, never run by ctest.
//
//   out/bench/bench_payables_bench                        generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...             keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "payables_books.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"

namespace {

using namespace payables_bench;

std::string five_taxed_lines(int n) {
  auto& b = books();
  Json lines = Json::array();
  for (int i = 0; i < 5; ++i)
    lines.push_back({{"accountId", i % 2 ? b.rent : b.purchases},
                     {"description", "Line " + std::to_string(i)},
                     {"amountCents", 1000 + 17 * i},
                     {"taxCodeId", b.hst}});
  return Json{{"bill",
               {{"vendorId", 1 + n % vendor_count},
                {"billNumber", "B-" + std::to_string(n)},
                {"billDate", "2025-06-15"},
                {"dueDate", "2025-07-15"},
                {"lines", lines}}},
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
    auto bill =
        must(conn.prepare("INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, memo, tax_cents, "
                          "total_cents) VALUES (?1, ?2, '2025-06-15', '2025-07-15', '', ?3, ?4)"));
    auto bline =
        must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, tax_code_id, "
                          "tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto entry = must(conn.prepare(
        "INSERT INTO journal_entries (date, memo, source, source_id) VALUES ('2025-06-15', ?1, 'bill', ?2)"));
    auto jline =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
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
        must(bline.bind_all(bill_id, i % 2 ? b.rent : b.purchases, "Line", 1000 + 17 * i, b.hst,
                            (1000 + 17 * i) * 13 / 100));
        must(bline.run());
      }
      must(entry.reset());
      must(entry.bind_all("Bill " + number, bill_id));
      must(entry.run());
      std::int64_t entry_id = conn.last_insert_rowid();
      for (int i = 0; i < 7; ++i) {
        must(jline.reset());
        std::int64_t amount = i < 5 ? 1000 + 17 * i : (i == 5 ? tax : total);
        must(
            jline.bind_all(entry_id, i == 6 ? b.payable : b.purchases, "Line", i < 6 ? amount : 0, i < 6 ? 0 : amount));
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
    auto stmt =
        must(conn.prepare("SELECT b.id, b.vendor_id, v.name, b.bill_number, b.bill_date, b.total_cents, "
                          "(SELECT COALESCE(SUM(e.amount_cents), 0) FROM effective_ap_allocations e WHERE e.bill_id = "
                          "b.id OR e.credit_id = b.id) "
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
    auto vendors =
        must(conn.prepare("SELECT id, name, contact_name, phone, email, is_active FROM vendors "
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
