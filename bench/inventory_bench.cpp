// Inventory on 5,000 items and 100,000 posted bills over three years carrying 300,000 item
// lines. Each operation runs beside its floor: the same rows read, or written, by hand-written
// SQL on the same connection. Built with the project, never run by ctest.
//
//   out/bench/bench_inventory_bench                       generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...             keeps (and reuses) the generated file
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_host.hpp"
#include "json.hpp"
#include "modules/modules.hpp"

namespace {

constexpr int item_count = 5'000;
constexpr int vendor_count = 500;
constexpr int bill_count = 100'000;

using bench_support::must;
using bench_support::record_memory;

std::string date_of(int day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 2023 + day / 365, d = day % 365, month = 0;
  while (d >= lengths[month]) d -= lengths[month++];
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, d + 1);
  return text;
}

// The bills' journal entries are left out: nothing measured here reads them.
void fill(db::Connection& conn) {
  must(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Bench')"));
  must(modules::set_enabled(conn, {"purchases", "inventory"}));
  const auto purchases = must(conn.query_int64("SELECT id FROM accounts WHERE number = '5000'"));
  auto tx = must(db::Transaction::begin(conn));
  auto vendor = must(conn.prepare("INSERT INTO vendors (name, terms_days) VALUES (?1, 30)"));
  for (int v = 1; v <= vendor_count; ++v) {
    must(vendor.reset());
    must(vendor.bind_all("Vendor " + std::to_string(v)));
    must(vendor.run());
  }
  auto item =
      must(conn.prepare("INSERT INTO inventory_items (sku, name, category, account_id) VALUES (?1, ?2, ?3, ?4)"));
  for (int i = 1; i <= item_count; ++i) {
    must(item.reset());
    must(item.bind_all("SKU-" + std::to_string(i), "Item " + std::to_string(i), "Family " + std::to_string(i % 40),
                       purchases));
    must(item.run());
  }
  auto bill =
      must(conn.prepare("INSERT INTO bills (vendor_id, is_credit, bill_number, bill_date, due_date, status, "
                        "tax_cents, total_cents) VALUES (?1, ?2, ?3, ?4, ?4, 'posted', 0, ?5)"));
  auto line =
      must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, item_id, "
                        "quantity) VALUES (?1, ?2, 'Goods', ?3, ?4, ?5)"));
  for (int b = 0; b < bill_count; ++b) {
    must(bill.reset());
    must(bill.bind_all(1 + b % vendor_count, b % 50 == 0, "INV-" + std::to_string(b), date_of(b % 1095), 3 * 4321));
    must(bill.run());
    const auto bill_id = conn.last_insert_rowid();
    for (int l = 0; l < 3; ++l) {
      must(line.reset());
      must(line.bind_all(bill_id, purchases, 4321, 1 + (b * 3 + l) % item_count, 100 + (b + l) % 900));
      must(line.run());
    }
  }
  must(tx.commit());
}

bench_support::BenchHost& host() {
  static bench_support::BenchHost instance("BEXLOR_BENCH_BOOKS", "inventory", fill);
  return instance;
}

void read_rows(db::Connection& conn, const char* sql) {
  auto stmt = must(conn.prepare(sql));
  bench_support::read_every_row(stmt);
}

void BM_ListInventoryItems(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state) benchmark::DoNotOptimize(h.call("list_inventory_items", "{}"));
  record_memory(state);
}
BENCHMARK(BM_ListInventoryItems)->Unit(benchmark::kMillisecond);

void BM_LatestPurchaseLineFloor(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state)
    h.with_conn([](db::Connection& conn) {
      read_rows(conn,
                "SELECT i.id, i.sku, i.name, i.category, i.account_id, i.is_active, p.amount_cents, p.quantity, "
                "p.bill_date FROM inventory_items i LEFT JOIN (SELECT l.item_id, l.amount_cents, l.quantity, "
                "b.bill_date, ROW_NUMBER() OVER (PARTITION BY l.item_id ORDER BY b.bill_date DESC, l.id DESC) AS n "
                "FROM bill_lines l JOIN bills b ON b.id = l.bill_id WHERE b.status = 'posted' AND b.voided_at IS NULL "
                "AND b.is_credit = 0 AND l.quantity > 0) p ON p.item_id = i.id AND p.n = 1");
    });
  record_memory(state);
}
BENCHMARK(BM_LatestPurchaseLineFloor)->Unit(benchmark::kMillisecond);

void BM_InventoryPurchasesOneYear(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state)
    benchmark::DoNotOptimize(h.call("inventory_purchases", R"({"from":"2024-01-01","to":"2024-12-31"})"));
  record_memory(state);
}
BENCHMARK(BM_InventoryPurchasesOneYear)->Unit(benchmark::kMillisecond);

void BM_PurchasesGroupedQueryFloor(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state)
    h.with_conn([](db::Connection& conn) {
      read_rows(conn,
                "SELECT i.id, v.id, SUM(CASE WHEN b.is_credit = 1 THEN -1 ELSE 1 END * COALESCE(l.quantity, 0)), "
                "SUM(CASE WHEN b.is_credit = 1 THEN -1 ELSE 1 END * l.amount_cents) FROM bill_lines l "
                "JOIN effective_bills b ON b.id = l.bill_id JOIN inventory_items i ON i.id = l.item_id "
                "JOIN vendors v ON v.id = b.vendor_id WHERE b.bill_date BETWEEN '2024-01-01' AND '2024-12-31' "
                "GROUP BY i.id, v.id ORDER BY i.name COLLATE NOCASE, i.id, v.name COLLATE NOCASE");
    });
  record_memory(state);
}
BENCHMARK(BM_PurchasesGroupedQueryFloor)->Unit(benchmark::kMillisecond);

// Each count is posted on the same date as the last, so none is refused as earlier.
std::string count_of_every_item() {
  Json lines = Json::array();
  for (int i = 1; i <= item_count; ++i)
    lines.push_back({{"itemId", i}, {"quantity", 100 + i % 700}, {"unitCostCents", 250 + i % 90}});
  return Json{{"count", {{"date", "2025-12-31"}, {"lines", lines}}}, {"post", true}}.dump();
}

void BM_PostCountOf5000Lines(benchmark::State& state) {
  auto& h = host();
  const std::string args = count_of_every_item();
  for (auto _ : state) benchmark::DoNotOptimize(h.call("save_inventory_count", args));
  record_memory(state);
}
BENCHMARK(BM_PostCountOf5000Lines)->Unit(benchmark::kMillisecond);

void BM_CountRowsByHandFloor(benchmark::State& state) {
  auto& h = host();
  for (auto _ : state)
    h.with_conn([](db::Connection& conn) {
      auto tx = must(db::Transaction::begin(conn));
      must(conn.execute("INSERT INTO inventory_counts (date, value_cents) VALUES ('2025-12-31', 0)"));
      const auto id = conn.last_insert_rowid();
      auto line =
          must(conn.prepare("INSERT INTO inventory_count_lines (count_id, item_id, description, quantity, "
                            "unit_cost_cents, value_cents) VALUES (?1, ?2, 'Item', ?3, ?4, ?5)"));
      for (int i = 1; i <= item_count; ++i) {
        must(line.reset());
        must(line.bind_all(id, i, 100 + i % 700, 250 + i % 90, (100 + i % 700) * (250 + i % 90) / 100));
        must(line.run());
      }
      must(tx.commit());
    });
  record_memory(state);
}
BENCHMARK(BM_CountRowsByHandFloor)->Unit(benchmark::kMillisecond);

}  // namespace
