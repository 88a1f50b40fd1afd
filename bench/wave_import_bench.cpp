// The Wave import of a long history: 50,000 transactions of three lines each (150,000 lines)
// and 2,000 contacts, as a .zip and as a bare accounting.csv. Reading is reported beside the
// bare CSV parse of the same file, the import beside the same entries, lines and wave_imports
// rows inserted by hand-written SQL in one transaction. Built with the project, never run by
// ctest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/wave/export_files.hpp"
#include "bench_support.hpp"
#include "db/connection.hpp"
#include "modules/modules.hpp"
#include "text/csv_reader.hpp"
#include "wave/plan.hpp"

namespace {

using bench_support::must;
using bench_support::record_memory;
namespace fs = std::filesystem;

constexpr int transaction_count = 50000, vendor_count = 1000, customer_count = 1000;

// Writes cents as a decimal amount, with a zero put in when the remainder has one digit: 1205
// becomes 12.05. It holds for amounts of zero or more; a negative remainder would put a minus sign
// after the point.
std::string money_text(std::int64_t cents) {
  return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

// Days stop at 28, so each date exists in every month. The month moves on after 28 transactions
// and the year after 336, from 2020 to 2024 and round again: i = 400 gives day 9, month 3, year
// 2021.
std::string date_of(int i) {
  int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 2020 + i / (28 * 12) % 5;
  char out[11];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return out;
}

// Sales, bills and card purchases in turn, each of three lines.
std::vector<export_files::Row> history() {
  const std::string tax = "Sales Tax on Sales and Purchases", cash = "Cash and Bank";
  std::vector<export_files::Row> rows;
  rows.reserve(transaction_count * 3);
  for (int i = 0; i < transaction_count; ++i) {
    std::string id = "W" + std::to_string(i), date = date_of(i), memo = "Transaction " + std::to_string(i);
    // The tax is 15% with the fraction cut off, and total is the sum of the two, so the three
    // lines balance whatever the rounding: i = 1 gives 1001 + 150 = 1151.
    std::int64_t net = 1000 + i % 9000, hst = net * 15 / 100, total = net + hst;
    std::string expense = "Expense " + std::to_string(i % 20);
    switch (i % 3) {
      case 0: {
        // Names repeat by i % 1000, the same numbering contacts_csv uses, so each customer in the
        // transactions also appears in the contacts file. The vendors below work alike.
        std::string customer = "Customer " + std::to_string(i % customer_count);
        rows.push_back({id, date, memo, "Work", money_text(total), "", customer, "", "Asset",
                        "System Receivable Invoice", "Accounts Receivable", ""});
        rows.push_back({id, date, "", "Work", "", money_text(net), customer, "", "Income", "Income", "Sales", ""});
        rows.push_back({id, date, "", "HST", "", money_text(hst), customer, "", "Liability", tax, "HST", ""});
        break;
      }
      case 1: {
        std::string vendor = "Vendor " + std::to_string(i % vendor_count);
        rows.push_back(
            {id, date, memo, "Goods", money_text(net), "", "", vendor, "Expense", "Operating Expense", expense, ""});
        rows.push_back({id, date, "", "HST", money_text(hst), "", "", vendor, "Liability", tax, "HST", ""});
        rows.push_back({id, date, "", "", "", money_text(total), "", vendor, "Liability", "System Payable Bill",
                        "Accounts Payable", ""});
        break;
      }
      default:
        // A purchase paid straight from the bank account names no customer or vendor, and its
        // second amount is booked as an expense, not to the HST account.
        rows.push_back({id, date, memo, "", money_text(net), "", "", "", "Expense", "Operating Expense", expense, ""});
        rows.push_back({id, date, "", "", money_text(hst), "", "", "", "Expense", "Operating Expense", "Fees", ""});
        rows.push_back({id, date, "", "", "", money_text(total), "", "", "Asset", cash, "Chequing", "1001"});
    }
  }
  return rows;
}

std::string contacts_csv(const char* column, const char* word, int count) {
  // The values are joined without quoting, which works because none of them contains a comma, a
  // quote or a line break.
  std::string out = std::string(column) + ",email,phone,city\n";
  for (int i = 0; i < count; ++i)
    out +=
        std::string(word) + " " + std::to_string(i) + ",c" + std::to_string(i) + "@example.ca,902-555-0147,Halifax\n";
  return out;
}

struct Data {
  fs::path dir, csv, zip, template_file;
};

// Writes the export in both forms, and an empty company file as template, on the first call; later
// calls return the same paths. Both forms come from the same three strings, so their timings
// compare like with like.
const Data& data() {
  static const Data d = [] {
    Data out;
    out.dir = fs::temp_directory_path() / ("bexlor-wave-bench-" + std::to_string(::getpid()));
    fs::create_directories(out.dir);
    const std::string accounting = export_files::accounting_csv(history());
    const std::string vendors = contacts_csv("vendor_name", "Vendor", vendor_count);
    const std::string customers = contacts_csv("customer_name", "Customer", customer_count);
    out.csv = out.dir / "loose" / "accounting.csv";
    export_files::write(out.csv, accounting);
    export_files::write(out.dir / "loose" / "vendors.csv", vendors);
    export_files::write(out.dir / "loose" / "customers.csv", customers);
    out.zip = out.dir / "wave.zip";
    export_files::write_zip(out.zip,
                            {{"accounting.csv", accounting}, {"vendors.csv", vendors}, {"customers.csv", customers}});
    out.template_file = out.dir / "template.sqlite";
    // Closed when the lambda returns, before fresh_company copies the template's main file.
    auto conn = must(db::open(out.template_file));
    must(
        conn.execute("INSERT OR REPLACE INTO company_info (id, name, fiscal_year_start_month) VALUES (1, 'Bench', 1)"));
    must(modules::set_enabled(conn, {"sales_tax", "purchases", "sales"}));
    return out;
  }();
  return d;
}

// Gives a pass its own copy of the template, made with the timer paused. The connection of the
// previous pass must be gone by then, because its files are deleted here; the callers declare it
// inside the loop body, which sees to that. Its closing falls into the measured time, for the
// import and the floor alike.
db::Connection fresh_company(benchmark::State& state) {
  state.PauseTiming();
  auto path = data().dir / "run.sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  fs::copy_file(data().template_file, path);
  auto conn = must(db::open(path));
  state.ResumeTiming();
  return conn;
}

void BM_BareParse(benchmark::State& state) {
  // Called ahead of the loop so that writing the export is not measured.
  data();
  for (auto _ : state) benchmark::DoNotOptimize(must(csv::parse(export_files::read_all(data().csv))));
  record_memory(state);
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ReadExport(benchmark::State& state, bool zip) {
  data();
  for (auto _ : state) benchmark::DoNotOptimize(must(wave::read_export(zip ? data().zip : data().csv)));
  record_memory(state);
}
BENCHMARK_CAPTURE(BM_ReadExport, csv, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadExport, zip, true)->Unit(benchmark::kMillisecond);

void BM_Preview(benchmark::State& state) {
  // Opens the template itself, not a copy, so a preview must leave the books as they are:
  // fresh_company copies the same file for the imports.
  auto conn = must(db::open(data().template_file));
  for (auto _ : state) benchmark::DoNotOptimize(must(wave::preview(conn, data().zip.string())));
  record_memory(state);
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond)->Iterations(3);

// Plans against the same template the imports are copied from, so the plan fits each copy.
wave::Plan ready_plan() {
  auto conn = must(db::open(data().template_file));
  return must(wave::preview(conn, data().zip.string())).plan;
}

void BM_Import(benchmark::State& state) {
  // Made once, before the loop, so the measured time holds wave::apply and not the preview.
  static const auto plan = ready_plan();
  for (auto _ : state) {
    auto conn = fresh_company(state);
    benchmark::DoNotOptimize(must(wave::apply(conn, plan)));
  }
  record_memory(state);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the export read, then its entries, lines and wave_imports rows inserted with
// statements prepared once, in one transaction.
void BM_ImportFloor(benchmark::State& state) {
  for (auto _ : state) {
    auto conn = fresh_company(state);
    // Reading the export is part of the measured time here, while BM_Import starts from a finished
    // plan; keep that in mind when setting the two side by side.
    auto read = must(wave::read_export(data().zip));
    must(conn.exec("BEGIN"));
    // Prepared anew in each pass, since a statement belongs to its connection. Declared after
    // conn, the statements are also destroyed before it.
    auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, ?2, 'manual')"));
    auto line =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, "
                          "credit_cents) VALUES (?1, ?2, ?3, ?4, ?5)"));
    auto record = must(conn.prepare("INSERT INTO wave_imports (transaction_id, journal_entry_id) VALUES (?1, ?2)"));
    for (const auto& t : read.transactions) {
      must(entry.bind_all(t.date, t.description));
      must(entry.run());
      must(entry.reset());
      // Kept before the line inserts change the last rowid; the lines and the wave_imports row
      // both need it.
      auto id = conn.last_insert_rowid();
      for (const auto& l : t.lines) {
        // All lines go to account 1: the floor leaves out the work of matching accounts and
        // contacts.
        must(line.bind_all(id, std::int64_t{1}, l.description, l.debit_cents, l.credit_cents));
        must(line.run());
        must(line.reset());
      }
      must(record.bind_all(t.id, id));
      must(record.run());
      must(record.reset());
    }
    must(conn.exec("COMMIT"));
  }
  record_memory(state);
}
BENCHMARK(BM_ImportFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
