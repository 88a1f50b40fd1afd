// The QuickBooks import on a large start: a 2,000-account Account List and Trial Balance, 5,000
// vendors and 5,000 unpaid bills, as .xlsx and as .csv. Reading is reported beside the bare
// parse into rows, the import beside the same rows inserted by hand-written SQL in one
// transaction. Built with the project, never run by ctest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/quickbooks/xlsx_fixture.hpp"
#include "bench_support.hpp"
#include "db/connection.hpp"
#include "quickbooks/plan.hpp"
#include "quickbooks/workbook.hpp"
#include "text/csv_reader.hpp"

namespace {

using bench_support::must;
using bench_support::record_memory;
namespace fs = std::filesystem;
using Table = std::vector<std::vector<std::string>>;

// account_count includes the two fixed accounts that make_reports adds first. Keep it even: the
// remaining 1,998 are written as debit and credit pairs, and an odd count would leave one line
// without its partner.
constexpr int account_count = 2000, vendor_count = 5000, bill_count = 5000;
constexpr std::int64_t bill_cents = 10000;

const char* qb_types[] = {
    "Bank", "Other Current Assets", "Other Current Liabilities", "Equity", "Income", "Cost of Goods Sold", "Expenses"};

// Whole dollars and two-digit cents, with no thousands separator: 1005 gives 10 and 5, the 5 is
// padded, and the text is "10.05". Meant for amounts of zero or more, which is what the callers
// here pass.
std::string money_text(std::int64_t cents) {
  return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

// The reports as tables of cells, laid out as the exports are.
struct Reports {
  Table accounts, trial_balance, vendors, bills;
};

// Builds the four tables so that they agree with each other: the payables line in the trial
// balance equals the sum of the unpaid bills, and each bill names a vendor that is in the vendor
// table. Title rows, an empty row and TOTAL rows are included, so the readers have to step over
// them.
Reports make_reports() {
  Reports r;
  r.accounts = {{"Account List"}, {"Bench Co"}, {}, {"Account", "Type", "Detail type", "Description"}};
  r.trial_balance = {{"Trial Balance"}, {"As of December 31, 2024"}, {}, {"", "Debit", "Credit"}};
  r.accounts.push_back({"Accounts Payable (A/P)", "Accounts payable (A/P)", "", ""});
  r.accounts.push_back({"Bank:Clearing", "Bank", "", ""});
  // 10,000 cents × 5,000 bills is 50,000,000 cents, written "500000.00". The Bank:Clearing line
  // carries the same amount as a debit, so changing the bill constants keeps both the balance and
  // the match with the bills.
  r.trial_balance.push_back({"Accounts Payable (A/P)", "", money_text(bill_cents * bill_count)});
  r.trial_balance.push_back({"Bank:Clearing", money_text(bill_cents * bill_count), ""});
  // Starts at 2 because two accounts are already in the table. The names fall under 40 groups, as
  // in "Group 2:Bench account 42", and the groups have no rows of their own.
  for (int i = 2; i < account_count; ++i) {
    std::string name = "Group " + std::to_string(i % 40) + ":Bench account " + std::to_string(i);
    r.accounts.push_back({name, qb_types[i % 7], "Detail", "Account " + std::to_string(i)});
    // Pairs of lines that cancel, so the trial balance balances.
    std::string amount = money_text(1000 + i / 2);
    // Even i is a debit and odd i a credit. Integer division gives both halves of a pair the same
    // amount: i = 2 and i = 3 both come to 1001 cents, "10.01". The row type is spelled out
    // because a conditional expression can't choose between bare brace lists.
    r.trial_balance.push_back(i % 2 ? Table::value_type{name, "", amount} : Table::value_type{name, amount, ""});
  }
  r.accounts.push_back({"TOTAL"});
  r.trial_balance.push_back({"TOTAL"});
  r.vendors = {{"Vendor Contact List"}, {}, {"Vendor", "Email", "Phone numbers", "Billing address", "City", "Terms"}};
  for (int i = 0; i < vendor_count; ++i)
    r.vendors.push_back({"Vendor " + std::to_string(i), "ap" + std::to_string(i) + "@example.ca", "902-555-0147",
                         "12 Main St", "Halifax", "Net 30"});
  r.bills = {{"Unpaid Bills"}, {"As of December 31, 2024"}, {"Vendor", "Date", "Num", "Due date", "Open balance"}};
  for (int i = 0; i < bill_count; ++i)
    r.bills.push_back(
        {"Vendor " + std::to_string(i), "2024-12-01", "B-" + std::to_string(i), "2024-12-31", money_text(bill_cents)});
  return r;
}

// Starts with the UTF-8 byte order mark and ends each row with CRLF, so an empty row becomes a
// blank line. Only cells with a comma, quote or newline are put in quotes, such as "As of December
// 31, 2024".
std::string csv_of(const Table& table) {
  std::string out = "\xEF\xBB\xBF";
  for (const auto& row : table) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) out += ',';
      bool quote = row[c].find_first_of(",\"\n") != std::string::npos;
      out += quote ? "\"" + row[c] + "\"" : row[c];
    }
    out += "\r\n";
  }
  return out;
}

// csv and xlsx hold the paths of the same four reports in the two formats, so a benchmark switches
// format by picking one of the two members.
struct Data {
  fs::path dir, template_file;
  quickbooks::ImportFiles csv, xlsx;
};

// The first call writes all the files and the template company; later calls return the same
// object. The benchmarks reach it before their loops start, directly or through copy_company or
// ready_plan, so generation stays out of the figures. The process id in the folder name keeps
// simultaneous runs apart.
const Data& data() {
  static const Data d = [] {
    Data out;
    out.dir = fs::temp_directory_path() / ("bexlor-qb-bench-" + std::to_string(::getpid()));
    fs::create_directories(out.dir);
    auto reports = make_reports();
    // Writes one table in both formats and stores the two paths in the fields passed in. Both
    // files come from the same cells, so the csv and xlsx figures cover equal content.
    auto write = [&](const std::string& stem, const Table& table, std::optional<std::string>& csv,
                     std::optional<std::string>& xlsx) {
      auto csv_path = out.dir / (stem + ".csv");
      FILE* f = std::fopen(csv_path.c_str(), "wb");
      auto text = csv_of(table);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      auto xlsx_path = out.dir / (stem + ".xlsx");
      xlsx_fixture::write_zip(xlsx_path,
                              xlsx_fixture::workbook(xlsx_fixture::sheet_xml(xlsx_fixture::cells_of(table))));
      csv = csv_path.string();
      xlsx = xlsx_path.string();
    };
    write("Account List", reports.accounts, out.csv.account_list, out.xlsx.account_list);
    write("Trial Balance", reports.trial_balance, out.csv.trial_balance, out.xlsx.trial_balance);
    write("Vendor Contact List", reports.vendors, out.csv.vendors, out.xlsx.vendors);
    write("Unpaid Bills", reports.bills, out.csv.unpaid_bills, out.xlsx.unpaid_bills);
    out.template_file = out.dir / "template.sqlite";
    // This connection is local to the initializer, so it is gone before a caller can copy the
    // template file.
    auto conn = must(db::open(out.template_file));
    must(
        conn.execute("INSERT OR REPLACE INTO company_info (id, name, fiscal_year_start_month) VALUES (1, 'Bench', 1)"));
    return out;
  }();
  return d;
}

// A fresh company copied from the template.
db::Connection copy_company() {
  auto path = data().dir / "run.sqlite";
  // copy_file refuses to overwrite, so the old copy has to go first. The -wal and -shm files go
  // with it, since SQLite could otherwise take a leftover log as belonging to the new file.
  // Removing a file that doesn't exist is not an error.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  fs::copy_file(data().template_file, path);
  return must(db::open(path));
}

// The same inside a timed loop, with the copying left out of the time.
db::Connection fresh_company(benchmark::State& state) {
  state.PauseTiming();
  auto conn = copy_company();
  state.ResumeTiming();
  return conn;
}

// kind runs from 0 to 3 and has no bounds check. Its order must match kind_names and the switch in
// BM_ReadReport, or the labels would name the wrong report. The double dereference relies on
// data() having filled all four optionals.
const std::string& file_of(const quickbooks::ImportFiles& files, int kind) {
  const std::optional<std::string>* all[] = {&files.account_list, &files.trial_balance, &files.vendors,
                                             &files.unpaid_bills};
  return **all[kind];
}
const char* kind_names[] = {"account_list", "trial_balance", "vendors", "unpaid_bills"};

// The bare parse: CSV records, or the workbook's cells, with nothing cleaned or turned to text.
void BM_BareParse(benchmark::State& state, bool xlsx) {
  const auto& path = file_of(xlsx ? data().xlsx : data().csv, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (xlsx) {
      benchmark::DoNotOptimize(quickbooks::workbook::read_xlsx(path));
    } else {
      // The file is read from disk inside the loop, as the xlsx branch also starts from a path, so
      // both formats include the cost of reading.
      FILE* f = std::fopen(path.c_str(), "rb");
      std::string bytes(fs::file_size(path), '\0');
      benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
      std::fclose(f);
      benchmark::DoNotOptimize(csv::parse(bytes));
    }
  }
  state.SetLabel(kind_names[state.range(0)]);
  record_memory(state);
}

// Reading: the rows of cell texts and the report read from them.
void BM_ReadReport(benchmark::State& state, bool xlsx) {
  const auto& path = file_of(xlsx ? data().xlsx : data().csv, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The same call serves both formats; only the path differs. Rows are read again in each
    // iteration, so the figure covers the whole way from file to report.
    auto rows = must(quickbooks::sheet::read(path));
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(must(quickbooks::reports::account_list(rows))); break;
      case 1: benchmark::DoNotOptimize(must(quickbooks::reports::trial_balance(rows))); break;
      case 2: benchmark::DoNotOptimize(must(quickbooks::reports::vendors(rows))); break;
      default: benchmark::DoNotOptimize(must(quickbooks::reports::unpaid_bills(rows)));
    }
  }
  state.SetLabel(kind_names[state.range(0)]);
  record_memory(state);
}

// Each registration runs four times, once per report kind, under names such as BM_BareParse/csv/0.
// The bare parse comes just before the full read of the same format, which puts the two side by
// side in the output.
BENCHMARK_CAPTURE(BM_BareParse, csv, false)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadReport, csv, false)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareParse, xlsx, true)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadReport, xlsx, true)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One copied company serves all iterations, unlike the import, which needs an empty one each time.
// The files are read again by each preview, so their parsing is part of the time.
void BM_Preview(benchmark::State& state, bool xlsx) {
  auto conn = copy_company();
  for (auto _ : state) benchmark::DoNotOptimize(must(quickbooks::preview(conn, xlsx ? data().xlsx : data().csv)));
  record_memory(state);
}
BENCHMARK_CAPTURE(BM_Preview, csv, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Preview, xlsx, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plan is made against the template itself. Companies in the timed loops are copies of that
// file, so any existing_id in the plan refers to the same row there.
quickbooks::Plan ready_plan() {
  auto conn = must(db::open(data().template_file));
  auto plan = must(quickbooks::preview(conn, data().csv)).plan;
  return plan;
}

void BM_Import(benchmark::State& state) {
  // Static, so the plan is computed once even if the library calls this function again, and
  // outside the timed loop. It comes from the csv files alone; reading is measured elsewhere.
  static const auto plan = ready_plan();
  for (auto _ : state) {
    // The previous iteration's connection is destroyed at the end of the loop body, before this
    // call deletes and replaces its file. That destruction falls within the measured time, here
    // and in the floor alike.
    auto conn = fresh_company(state);
    benchmark::DoNotOptimize(must(quickbooks::apply(conn, plan, "2025-01-02")));
  }
  record_memory(state);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same accounts, vendors, opening entry and opening bills with their entries,
// inserted by hand-written SQL with statements prepared once, in one transaction.
void BM_ImportFloor(benchmark::State& state) {
  static const auto plan = ready_plan();
  for (auto _ : state) {
    auto conn = fresh_company(state);
    must(conn.exec("BEGIN"));
    // Prepared again for each iteration because the statements belong to that iteration's
    // connection; preparing them is therefore timed too.
    auto account = must(conn.prepare("INSERT INTO accounts (number, name, type) VALUES (?1, ?2, ?3)"));
    int n = 0;
    for (const auto& row : plan.accounts) {
      // Accounts matched to an existing one need no insert. n moves only on an insert, so the new
      // numbers run 20000, 20001 and on without gaps.
      if (row.existing_id) continue;
      must(account.bind_all(std::to_string(20000 + n++), row.new_name, row.account_type));
      must(account.run());
      // SQLite refuses to bind to a statement that has been stepped and not reset, so each insert
      // in this function ends with a reset before the next round binds.
      must(account.reset());
    }
    auto vendor =
        must(conn.prepare("INSERT INTO vendors (name, email, phone, city, terms_days) VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (const auto& v : plan.vendors) {
      must(vendor.bind_all(v.name, v.email, v.phone, v.city, v.terms_days));
      must(vendor.run());
      must(vendor.reset());
    }
    auto entry = must(conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, ?2, ?3)"));
    auto line =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                          "VALUES (?1, ?2, ?3, ?4, ?5)"));
    must(entry.bind_all(std::string("2024-12-31"), std::string("Opening balances from QuickBooks"),
                        std::string("quickbooks")));
    must(entry.run());
    must(entry.reset());
    // Read before the lines are inserted, because each further insert changes last_insert_rowid.
    auto opening = conn.last_insert_rowid();
    for (const auto& l : plan.opening_lines) {
      // All opening lines are put on account 1 instead of their own account: the floor counts the
      // cost of the inserts and does no lookup by name.
      must(line.bind_all(opening, std::int64_t{1}, l.qb_name, l.debit_cents, l.credit_cents));
      must(line.run());
      must(line.reset());
    }
    auto bill = must(conn.prepare(
        "INSERT INTO bills (vendor_id, bill_number, bill_date, due_date, memo, status, is_opening, journal_entry_id, "
        "total_cents) VALUES (?1, ?2, ?3, ?4, 'Opening balance', 'posted', 1, ?5, ?6)"));
    auto bill_line =
        must(conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents) VALUES (?1, ?2, "
                          "'Opening balance', ?3)"));
    // Bills take vendor ids 1, 2, 3 and on without a lookup. This fits the generated data, where
    // bill i belongs to vendor i and there are as many bills as vendors.
    std::int64_t vendor_id = 1;
    for (const auto& b : plan.bills) {
      must(entry.bind_all(b.bill_date, std::string("Opening balance"), std::string("bill")));
      must(entry.run());
      must(entry.reset());
      auto entry_id = conn.last_insert_rowid();
      // Side 0 debits account 1 and side 1 credits account 2, so a 100.00 bill gives 10000 on each
      // side and its entry balances.
      for (int side = 0; side < 2; ++side) {
        must(line.bind_all(entry_id, std::int64_t{1 + side}, std::string("Opening balance"), side ? 0 : b.amount_cents,
                           side ? b.amount_cents : 0));
        must(line.run());
        must(line.reset());
      }
      must(bill.bind_all(vendor_id++, b.bill_number, b.bill_date, b.due_date, entry_id, b.amount_cents));
      must(bill.run());
      must(bill.reset());
      // The bill was the last row inserted, so last_insert_rowid is its id here. With this line,
      // each bill costs five rows: an entry, two journal lines, the bill and its line.
      must(bill_line.bind_all(conn.last_insert_rowid(), std::int64_t{1}, b.amount_cents));
      must(bill_line.run());
      must(bill_line.reset());
    }
    // The commit is inside the timed loop, so the floor includes the cost of writing the
    // transaction to the file.
    must(conn.exec("COMMIT"));
  }
  record_memory(state);
}
BENCHMARK(BM_ImportFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
