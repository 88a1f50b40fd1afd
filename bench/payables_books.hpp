/*
 * Builds a SQLite company file with plain inserts and lets benchmarks time work against it. Books
 * settles in its constructor whether the file is new, looks up the account and tax code ids that
 * later inserts need, and fills a new file once. Host opens its own connection to the same file
 * and places it in the command state, so call and with_conn reach the same rows. Both are
 * function-local statics: constructing Host runs books() first, so at exit Host is destroyed
 * before Books removes the directory.
 */
#pragma once
// The payables benchmarks' company file: 2,000 vendors and 100,000 posted bills of three lines
// (a tenth of them part paid), generated once per run or kept where BEXLOR_BENCH_BOOKS says;
// and the real command table with that file open.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

namespace payables_bench {

constexpr int vendor_count = 2'000;
constexpr int bill_count = 100'000;

using bench_support::die;
using bench_support::must;
using bench_support::record_memory;

// Counts days from 2021-01-01 in years of 365 days, so February 29 never appears. Day 1499 is 4
// years and 39 days; taking off January's 31 leaves 8, which gives 2025-02-09. The remainder stays
// below 365, so the month loop ends by December.
inline std::string date_of(int day) {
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
      // The process id keeps two runs at the same time out of each other's directory.
      dir = std::filesystem::temp_directory_path() / ("bexlor-payables-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir);
      file = dir / "books.sqlite";
    }
    // Must be asked before db::open, after which the file exists either way. The account lookups
    // below work on a new file too, because opening it supplies the accounts; fill adds none.
    bool fresh = !std::filesystem::exists(file);
    auto conn = must(db::open(file));
    auto id = [&](const char* number) {
      return must(conn.query_int64("SELECT id FROM accounts WHERE number = ?1", number));
    };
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
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void fill(db::Connection& conn) {
    must(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Bench')"));
    auto tx = must(db::Transaction::begin(conn));
    auto vendor = must(conn.prepare("INSERT INTO vendors (name, terms_days, email) VALUES (?1, 30, ?2)"));
    for (int v = 1; v <= vendor_count; ++v) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
      // insert starts with a reset.
      must(vendor.reset());
      must(vendor.bind_all("Vendor " + std::to_string(v), "ap" + std::to_string(v) + "@example.com"));
      must(vendor.run());
    }
    auto entry =
        must(conn.prepare("INSERT INTO journal_entries (date, memo, source, source_id) VALUES (?1, ?2, 'bill', ?3)"));
    auto jline =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                          "VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto bill =
        must(conn.prepare("INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, status, tax_cents, "
                          "total_cents) VALUES (?1, ?2, ?3, ?4, 'posted', ?5, ?6)"));
    auto bline =
        must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, tax_code_id, "
                          "tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto link = must(conn.prepare("UPDATE bills SET journal_entry_id = ?2 WHERE id = ?1"));
    auto payment =
        must(conn.prepare("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, "
                          "journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto applied =
        must(conn.prepare("INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) "
                          "VALUES (?1, ?2, ?3, ?4)"));
    const std::int64_t amounts[3] = {10000, 2500, 499};
    for (int b = 0; b < bill_count; ++b) {
      // Vendors take ids 1 to 2,000 in a new table, and bill b gets id b + 1. Bill 2,001 (b =
      // 2000) therefore belongs to vendor 1 again, and each vendor has 50 bills.
      std::int64_t vendor_id = 1 + b % vendor_count;
      std::string date = date_of(b % 1500), due = date_of(b % 1500 + 30);
      std::string number = "INV-" + std::to_string(b);
      // Tax is 1690 and the total 14689, so the entry below balances: 10000 + 2500 + 499 + 1690
      // debited against 14689 credited.
      std::int64_t tax = 1300 + 325 + 65, total = 12999 + tax;
      must(bill.reset());
      must(bill.bind_all(vendor_id, number, date, due, tax, total));
      must(bill.run());
      // Read before the bill lines go in, since every insert on the connection replaces the last
      // rowid.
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
      // The bill and its entry name each other. The entry could take the bill's id when inserted,
      // but the bill has to be updated once the entry's id is known.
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

inline Books& books() {
  static Books instance;
  return instance;
}

// The company file opened as the open company, and the real command table.
struct Host {
  commands::AppState state;
  AppPaths paths = AppPaths::fixed(std::filesystem::temp_directory_path(), std::nullopt);
  // Declared after state and paths because it is built from them.
  commands::Context context{state, paths};

  Host() {
    auto conn = must(db::open(books().file));
    state.with_slot([&](std::optional<commands::OpenCompany>& slot) {
      slot = commands::OpenCompany{books().file.filename().string(), std::move(conn)};
      return 0;
    });
  }
  // The name must be in the command table. A failed answer goes to die with its JSON as the
  // message, so an error is not timed as if it were a result.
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

inline Host& host() {
  static Host instance;
  return instance;
}

}  // namespace payables_bench
