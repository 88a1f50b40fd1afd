// Sales speed on a company file of 2,000 customers, 100,000 posted invoices of 3 lines (each
// with its journal entry) and 40,000 payments applied to two invoices each (80,000
// applications). list_invoices, list_customers and the open items of the largest customer
// run as the commands run them (domain call and JSON), each beside its floor: one
// hand-written query giving the same rows on the same connection. Posting one 5-line invoice,
// commit included, runs beside the ledger posting the same entry. Built, never run by ctest.
//
//   out/bench/bench_sales_bench                           generates the file in a temporary folder
//   BEXLOR_BENCH_SALES_BOOKS=/path/sales.sqlite ...        keeps (and reuses) the generated file
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"
#include "sales/sales_json.hpp"
#include "bench_support.hpp"
#include "db/connection.hpp"
#include "ledger/posting.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "sales/invoices.hpp"

namespace {

using bench_support::die;
using bench_support::must;
using bench_support::record_memory;

// One payment settles one pair of invoices, so payment_count may be at most half of invoice_count.
// These sizes leave invoices 80,001 to 100,000 unpaid, which gives the open-item and overdue
// figures something to count.
constexpr int customer_count = 2'000;
constexpr int invoice_count = 100'000;
constexpr int payment_count = 40'000;  // each pays two invoices of its customer in full
constexpr int day_count = 1'826;       // 2021-01-01 .. 2025-12-31
// generate does not read customer ids back: it relies on the row inserted i-th getting id i, so
// this is the first row it inserts.
constexpr std::int64_t largest_customer = 1;
// Fixed, so that the overdue figures do not change with the day of the run. With 30-day terms, an
// open invoice of 2025-12-15 is overdue and one of 2025-12-16, due on this very day, is not.
const char* const today = "2026-01-15";

// Invoices come in pairs of one customer, so that one payment can pay both; every tenth pair
// is the largest customer's (10,000 invoices), the rest spread over the others.
std::int64_t customer_of_pair(int pair) {
  if (pair % 10 == 0) return largest_customer;
  // The remainder lies in 0 to 1,998, so the result is 2 to 2,000 and never the largest customer.
  // Pair 1 gives 7919 % 1999 = 1922, hence customer 1924.
  return 2 + (static_cast<std::int64_t>(pair) * 7919) % (customer_count - 1);
}

// Fills a new company file by plain inserts, past the domain's own posting code, so the figures
// have to agree by construction: entries balance, an invoice's total is its lines plus tax, and
// applications add up to their payment. The accounts and the tax code are looked up, not created,
// so db::open must already have put them in the file.
void generate(db::Connection& conn) {
  const auto started = std::chrono::steady_clock::now();
  // SQLite refuses to change this setting inside a transaction, so it is switched before BEGIN and
  // back after COMMIT. A power cut while it is OFF can leave the file corrupt; it then has to be
  // deleted and generated again.
  must(conn.exec("PRAGMA synchronous = OFF"));
  must(conn.exec("BEGIN"));
  must(conn.execute("INSERT OR REPLACE INTO company_info (id, name) VALUES (1, 'Sales Bench')"));
  auto id_of = [&](const char* number) {
    return must(conn.query_int64("SELECT id FROM accounts WHERE number = ?1", std::string(number)));
  };
  const auto chequing = id_of("1010"), receivable = id_of("1100"), collected = id_of("2100"), sales = id_of("4000");
  const auto hst = must(conn.query_int64("SELECT id FROM tax_codes WHERE code = 'HST-NS'"));
  std::vector<std::string> dates;
  {
    auto stmt =
        must(conn.prepare("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n + 1 < ?1) "
                          "SELECT date('2021-01-01', '+' || n || ' days') FROM d"));
    // The extra 60 days leave room for due dates: the furthest index read is 1,825 + 30 = 1,855,
    // and the list ends at 1,885.
    must(stmt.bind(1, day_count + 60));
    while (must(stmt.step())) dates.push_back(stmt.text(0));
  }
  {
    auto customer = must(conn.prepare("INSERT INTO customers (name, email, terms_days) VALUES (?1, ?2, 30)"));
    for (int i = 1; i <= customer_count; ++i) {
      std::string name = i == largest_customer ? "Largest Customer Ltd." : "Customer " + std::to_string(i);
      must(customer.reset());
      must(customer.bind_all(name, "c" + std::to_string(i) + "@example.test"));
      must(customer.run());
    }
  }
  // Each statement is prepared once and reused for all its rows. The reset has to come before the
  // next bind, because SQLite rejects binding to a statement still in the middle of a run.
  auto entry =
      must(conn.prepare("INSERT INTO journal_entries (date, memo, source, source_id) VALUES (?1, ?2, ?3, ?4)"));
  auto jline =
      must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
  auto invoice = must(conn.prepare(
      "INSERT INTO invoices (id, customer_id, invoice_number, invoice_date, due_date, memo, status, tax_cents, "
      "total_cents, journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5, '', 'posted', ?6, ?7, ?8)"));
  // ?4 fills both unit price and amount. The two are equal because quantity is in hundredths, so
  // 100 means 1.00.
  auto iline =
      must(conn.prepare("INSERT INTO invoice_lines (invoice_id, account_id, description, quantity, "
                        "unit_price_cents, amount_cents, tax_code_id, tax_cents) "
                        "VALUES (?1, ?2, ?3, 100, ?4, ?4, ?5, ?6)"));
  // Writes one entry with its lines, each a tuple of account, debit and credit, and returns the
  // entry's id for the invoice or payment row that points at it. Nothing here compares debits with
  // credits; the callers pass balanced lists.
  auto post_entry = [&](const std::string& date, const std::string& memo, const char* source, std::int64_t source_id,
                        const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>& lines) {
    must(entry.reset());
    must(entry.bind_all(date, memo, std::string(source), source_id));
    must(entry.run());
    // Read before the lines go in, since each line insert replaces the connection's last rowid.
    const auto entry_id = conn.last_insert_rowid();
    for (const auto& [account, debit, credit] : lines) {
      must(jline.reset());
      must(jline.bind_all(entry_id, account, std::string(), debit, credit));
      must(jline.run());
    }
    return entry_id;
  };
  std::vector<std::int64_t> totals(invoice_count + 1);
  for (int i = 1; i <= invoice_count; ++i) {
    const auto customer = customer_of_pair((i - 1) / 2);
    // Spreads the invoices in date order, about 55 a day: invoice 1 falls on day 0, invoice 56 on
    // 55 * 1826 / 100000 = day 1, invoice 100,000 on day 1,825.
    const auto day = static_cast<std::size_t>(static_cast<long long>(i - 1) * day_count / invoice_count);
    const std::int64_t a1 = 1000 + (i * 37) % 50000, a2 = 500 + (i * 53) % 20000, a3 = 100 + (i * 11) % 9000;
    // 14% of the first line only, rounded half up by the added 5000. Invoice 1 has lines of 1037,
    // 553 and 111 cents: its tax is 1,456,800 / 10,000 = 145 and its total 1846.
    const std::int64_t tax = (a1 * 1400 + 5000) / 10000;
    const std::int64_t total = a1 + a2 + a3 + tax;
    totals[static_cast<std::size_t>(i)] = total;
    const std::string number = "INV-" + std::to_string(1000 + i);
    // The four credits are the very terms summed into total, so the single debit to receivable
    // balances them for each invoice.
    const auto entry_id =
        post_entry(dates[day], "Invoice " + number, "invoice", i,
                   {{receivable, total, 0}, {sales, 0, a1}, {sales, 0, a2}, {sales, 0, a3}, {collected, 0, tax}});
    must(invoice.reset());
    must(invoice.bind_all(std::int64_t{i}, customer, number, dates[day], dates[day + 30], tax, total, entry_id));
    must(invoice.run());
    // The first line alone carries the tax code and the whole tax, so the line taxes add up to the
    // tax_cents stored on the invoice.
    for (auto [amount, code, line_tax] : {std::tuple{a1, std::optional<std::int64_t>(hst), tax},
                                          std::tuple{a2, std::optional<std::int64_t>(), std::int64_t{0}},
                                          std::tuple{a3, std::optional<std::int64_t>(), std::int64_t{0}}}) {
      must(iline.reset());
      must(iline.bind_all(std::int64_t{i}, sales, std::string("Item"), amount, code, line_tax));
      must(iline.run());
    }
  }
  auto payment =
      must(conn.prepare("INSERT INTO customer_payments (id, customer_id, date, account_id, reference, "
                        "amount_cents, journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  auto application = must(
      conn.prepare("INSERT INTO ar_allocations (date, payment_id, invoice_id, amount_cents) VALUES (?1, ?2, ?3, ?4)"));
  // Payment k settles invoices 2k + 1 and 2k + 2. Both belong to pair k, since (i - 1) / 2 in
  // whole numbers gives k for each, and that is why customer_of_pair(k) is the right customer for
  // the payment.
  for (int k = 0; k < payment_count; ++k) {
    const int first = 2 * k + 1, second = 2 * k + 2;
    // Ten days after the later of the two invoices, so no payment predates an invoice it settles.
    const auto day = static_cast<std::size_t>(static_cast<long long>(second - 1) * day_count / invoice_count) + 10;
    const auto amount = totals[static_cast<std::size_t>(first)] + totals[static_cast<std::size_t>(second)];
    const std::int64_t id = k + 1;
    const auto entry_id =
        post_entry(dates[day], "Payment", "customer_payment", id, {{chequing, amount, 0}, {receivable, 0, amount}});
    must(payment.reset());
    must(payment.bind_all(id, customer_of_pair(k), dates[day], chequing, "cheque " + std::to_string(k), amount,
                          entry_id));
    must(payment.run());
    for (int doc : {first, second}) {
      must(application.reset());
      must(application.bind_all(dates[day], id, std::int64_t{doc}, totals[static_cast<std::size_t>(doc)]));
      must(application.run());
    }
  }
  must(conn.exec("COMMIT"));  // no ANALYZE: a company file has no planner statistics
  // The benchmarks go on using this same connection after a fresh generation; left OFF, the
  // posting ones would time commits without disk syncs.
  must(conn.exec("PRAGMA synchronous = FULL"));
  must(modules::set_enabled(conn, {"sales_tax", "purchases", "sales"}));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "generated the sales bench file in %.1f s\n", seconds);
}

// The one company file the benchmarks share. Its connection lives in the slot of state, where both
// the commands and with_conn reach it. Members are initialised in the order declared, so state and
// paths must stay above context, which is built from them.
struct Books {
  std::filesystem::path path;
  bool temporary = false;
  commands::AppState state;
  AppPaths paths = AppPaths::fixed("/nonexistent", std::nullopt);
  commands::Context context{state, paths};

  Books() {
    if (const char* kept = std::getenv("BEXLOR_BENCH_SALES_BOOKS")) {
      path = kept;
    } else {
      path = std::filesystem::temp_directory_path() / ("bexlor-sales-bench-" + std::to_string(::getpid()) + ".sqlite");
      temporary = true;
    }
    // Asked before db::open, because opening creates the file. An existing file is used as it
    // stands, with no look at its contents, so a kept one must be deleted after a change to
    // generate.
    const bool fresh = !std::filesystem::exists(path);
    auto conn = must(db::open(path));
    if (fresh) generate(conn);
    state.with_slot([&](std::optional<commands::OpenCompany>& slot) {
      slot = commands::OpenCompany{path.filename().string(), std::move(conn)};
      return 0;
    });
  }
  ~Books() {
    // The connection is closed before the files go, as SQLite uses the -wal and -shm companions
    // while it is open. Removing one that does not exist is no error.
    state.close();
    if (temporary)
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }

  // Runs op on the open connection. Whatever op returns is dropped, so callers bring figures out
  // through captured variables, as BM_ListInvoicesDomainOnly does with rows.
  template <class F>
  auto with_conn(F&& op) {
    return state.with_conn([&](db::Connection& conn) -> Result<int> {
      op(conn);
      return 0;
    });
  }
};

// Built on the first call. The benchmarks make that call ahead of their timing loops, so
// generating the file stays out of the measured time.
Books& books() {
  static Books instance;
  return instance;
}

// The command as the page calls it: arguments read, lock, domain call, JSON written.
void run_command(benchmark::State& state, const char* name, const std::string& args) {
  auto& b = books();
  const commands::Command* command = commands::find_command(name);
  std::size_t rows = 0;
  for (auto _ : state) {
    auto answer = commands::run_command(b.context, *command, args);
    if (!answer.ok) state.SkipWithError(answer.json.c_str());
    // Holds the length of the JSON in bytes, not a number of rows; the counter divides it by 1024,
    // so 2,048 bytes show as 2.
    rows = answer.json.size();
    benchmark::DoNotOptimize(answer.json);
  }
  state.counters["json_KiB"] = static_cast<double>(rows) / 1024.0;
  record_memory(state);
}

// Steps every row of the floor query, reading each column as the row reader would.
void run_floor(benchmark::State& state, const std::string& sql, std::optional<std::int64_t> param = std::nullopt) {
  books().with_conn([&](db::Connection& conn) {
    // Prepared ahead of the loop, so the floor measures running the query and not compiling it.
    // param, when given, fills ?1.
    auto stmt = must(conn.prepare(sql));
    std::int64_t rows = 0;
    if (param) must(stmt.bind(1, *param));  // a binding outlives reset
    for (auto _ : state) rows = bench_support::read_every_row(stmt);
    state.counters["rows"] = static_cast<double>(rows);
  });
  record_memory(state);
}

// Paid figures summed once per document instead of once per row.
constexpr const char* paid_by_document =
    "(SELECT doc, SUM(amount_cents) AS paid FROM ("
    " SELECT invoice_id AS doc, amount_cents FROM effective_ar_allocations WHERE invoice_id IS NOT NULL"
    " UNION ALL SELECT credit_id, amount_cents FROM effective_ar_allocations WHERE credit_id IS NOT NULL"
    ") GROUP BY doc)";

void BM_ListInvoices(benchmark::State& state) { run_command(state, "list_invoices", "{}"); }

void BM_ListInvoicesDomainOnly(benchmark::State& state) {
  std::size_t rows = 0;
  // The connection is taken once around the whole loop, so only the domain call and the freeing of
  // its result are timed.
  books().with_conn([&](db::Connection& conn) {
    for (auto _ : state) {
      auto listed = must(sales::invoices::list(conn, std::nullopt));
      rows = listed.size();
      benchmark::DoNotOptimize(listed);
    }
  });
  state.counters["rows"] = static_cast<double>(rows);
  record_memory(state);
}

void BM_ListInvoicesFloor(benchmark::State& state) {
  // The LEFT JOIN keeps invoices without an application and COALESCE turns their missing sum into
  // 0, as for the last 20,000 generated ones. The id settles the order among the many invoices of
  // one day.
  run_floor(state,
            std::string("SELECT i.id, i.customer_id, c.name, c.email, i.invoice_number, i.invoice_date, i.due_date, "
                        "i.memo, CASE WHEN i.voided_at IS NOT NULL THEN 'voided' ELSE i.status END, i.tax_cents, "
                        "i.total_cents, COALESCE(p.paid, 0), i.journal_entry_id, i.stripe_link_url, i.is_credit "
                        "FROM invoices i JOIN customers c ON c.id = i.customer_id LEFT JOIN ") +
                paid_by_document + " p ON p.doc = i.id ORDER BY i.invoice_date DESC, i.id DESC");
}

void BM_ListCustomers(benchmark::State& state) {
  run_command(state, "list_customers", std::string(R"({"today": ")") + today + "\"}");
}

// Balances and overdue parts grouped in SQL (every document here is an invoice or a payment).
void BM_ListCustomersFloor(benchmark::State& state) {
  // An invoice adds what is left of it and a payment subtracts what is left unapplied, so a
  // balance can fall below zero. Overdue takes only positive amounts due before today;
  // year-month-day text compares correctly as strings. The date is written into the SQL because
  // run_floor binds one integer at most.
  run_floor(
      state,
      std::string("WITH open AS ("
                  " SELECT i.customer_id AS customer, i.due_date AS due, i.total_cents - COALESCE(p.paid, 0) AS cents "
                  " FROM invoices i LEFT JOIN ") +
          paid_by_document +
          " p ON p.doc = i.id WHERE i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = 0"
          " UNION ALL SELECT p.customer_id, p.date, -(p.amount_cents - COALESCE((SELECT SUM(amount_cents) "
          "FROM effective_ar_allocations a WHERE a.payment_id = p.id), 0)) FROM customer_payments p "
          "WHERE p.voided_at IS NULL AND p.is_refund = 0),"
          " sums AS (SELECT customer, SUM(cents) AS balance, "
          "SUM(CASE WHEN cents > 0 AND due < '" +
          today +
          "' THEN cents ELSE 0 END) AS overdue "
          "FROM open GROUP BY customer)"
          " SELECT c.id, c.name, c.contact_name, c.email, c.phone, c.is_active, COALESCE(s.balance, 0), "
          "COALESCE(s.overdue, 0) FROM customers c LEFT JOIN sums s ON s.customer = c.id "
          "ORDER BY c.is_active DESC, c.name COLLATE NOCASE");
}

void BM_OpenItemsOfTheLargestCustomer(benchmark::State& state) {
  run_command(state, "customer_open_items", R"({"customerId": )" + std::to_string(largest_customer) + "}");
}

// The customer's own invoices and payments through its index, with their applications.
void BM_OpenItemsOfTheLargestCustomerFloor(benchmark::State& state) {
  // One bind serves both halves, since ?1 appears in each. Settled rows fall out at open_cents <>
  // 0: of the generated 10,000 invoices and 4,000 payments of this customer, 2,000 invoices
  // remain.
  run_floor(state,
            "SELECT * FROM ("
            " SELECT 'invoice' AS kind, i.id, i.customer_id, c.name, i.invoice_number, i.invoice_date AS date, "
            " i.due_date AS due, i.total_cents - COALESCE((SELECT SUM(a.amount_cents) FROM effective_ar_allocations a "
            " WHERE a.invoice_id = i.id), 0) AS open_cents FROM invoices i JOIN customers c ON c.id = i.customer_id "
            " WHERE i.customer_id = ?1 AND i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = 0"
            " UNION ALL SELECT 'payment', p.id, p.customer_id, c.name, NULLIF(p.reference, ''), p.date, p.date, "
            " -(p.amount_cents - COALESCE((SELECT SUM(a.amount_cents) FROM effective_ar_allocations a "
            " WHERE a.payment_id = p.id), 0)) FROM customer_payments p JOIN customers c ON c.id = p.customer_id "
            " WHERE p.customer_id = ?1 AND p.voided_at IS NULL AND p.is_refund = 0"
            ") WHERE open_cents <> 0 ORDER BY due, date, id",
            largest_customer);
}

sales::invoices::InvoiceInput five_lines(db::Connection& conn) {
  const auto sales = must(conn.query_int64("SELECT id FROM accounts WHERE number = '4000'"));
  const auto hst = must(conn.query_int64("SELECT id FROM tax_codes WHERE code = 'HST-NS'"));
  sales::invoices::InvoiceInput in{std::nullopt, largest_customer, "2025-12-20", "2026-01-19", "Bench", false, {}};
  for (int i = 0; i < 5; ++i)
    in.lines.push_back(
        {sales, "Item " + std::to_string(i), 150, 1999 + 100 * i, i % 2 == 0 ? std::optional(hst) : std::nullopt});
  return in;
}

// The postings are taken out again afterwards, so a kept file stays as generated.
void remove_posted_since(db::Connection& conn, std::int64_t last_invoice, std::int64_t last_entry) {
  must(conn.exec("BEGIN"));
  // Invoices go first, as a posted one points at its journal entry.
  must(conn.execute("DELETE FROM invoices WHERE id > ?1", last_invoice));
  must(conn.execute("DELETE FROM journal_entries WHERE id > ?1", last_entry));
  // A fixed number, not one read beforehand. generate leaves invoice_settings alone, so this has
  // to match what a new file starts with.
  must(conn.execute("UPDATE invoice_settings SET next_number = 1001"));
  must(conn.exec("COMMIT"));
}

// Marks taken before posting: rows with a higher id are the benchmark's own. An empty table gives
// 0, so all its later rows count as new.
std::pair<std::int64_t, std::int64_t> last_ids(db::Connection& conn) {
  return {must(conn.query_int64("SELECT COALESCE(MAX(id), 0) FROM invoices")),
          must(conn.query_int64("SELECT COALESCE(MAX(id), 0) FROM journal_entries"))};
}

void BM_SaveInvoicePostingFiveLines(benchmark::State& state) {
  books().with_conn([&](db::Connection& conn) {
    const auto in = five_lines(conn);
    const auto [last_invoice, last_entry] = last_ids(conn);
    for (auto _ : state) {
      auto id = sales::invoices::save(conn, in, true);
      if (!id) state.SkipWithError(id.error().message().c_str());
    }
    remove_posted_since(conn, last_invoice, last_entry);
  });
  record_memory(state);
}

// The ledger's share: the same 7-line entry posted through the single posting path, committed.
void BM_LedgerPostingOfTheSameEntry(benchmark::State& state) {
  books().with_conn([&](db::Connection& conn) {
    const auto in = five_lines(conn);
    const auto collected = must(conn.query_int64("SELECT id FROM accounts WHERE number = '2100'"));
    // Worked out ahead of the loop, so that the loop holds only the insert of a finished entry and
    // its commit.
    std::vector<sales::invoices::CheckedLine> lines;
    std::int64_t total = 0;
    for (const auto& l : in.lines) {
      const auto amount = must(money::mul_div_round(l.quantity, l.unit_price_cents, 100));
      const auto tax = l.tax_code_id ? must(money::mul_div_round(amount, 1400, 10000)) : 0;
      lines.push_back({l.account_id, l.tax_code_id, tax ? std::optional(collected) : std::nullopt, l.description,
                       l.quantity, l.unit_price_cents, amount, tax});
      total += amount + tax;
    }
    const auto entry = must(sales::invoices::journal_entry(conn, in.invoice_date, "Invoice to Largest Customer Ltd.",
                                                           "Largest Customer Ltd.", lines, total, 1));
    const auto [last_invoice, last_entry] = last_ids(conn);
    for (auto _ : state) {
      // One transaction per pass, so that each pass pays for its own commit. No invoice stands
      // behind the entry, hence the empty source id.
      auto id = db::in_transaction(
          conn, [&](db::Connection& c) { return ledger::insert_journal_entry(c, entry, "invoice", std::nullopt); });
      if (!id) state.SkipWithError(id.error().message().c_str());
    }
    remove_posted_since(conn, last_invoice, last_entry);
    state.counters["lines"] = static_cast<double>(entry.lines.size());
  });
  record_memory(state);
}

// The JSON part of list_invoices on its own.
void BM_ListInvoicesToJsonOnly(benchmark::State& state) {
  books().with_conn([&](db::Connection& conn) {
    // Listed once, before the loop. The loop builds the Json values but does not write them out as
    // text, a step that only BM_ListInvoices includes.
    auto listed = must(sales::invoices::list(conn, std::nullopt));
    for (auto _ : state) {
      Json out = Json::array();
      for (const auto& i : listed) out.push_back(sales::invoices::to_json(i));
      benchmark::DoNotOptimize(out);
    }
  });
}

}  // namespace

BENCHMARK(BM_ListInvoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInvoicesDomainOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInvoicesToJsonOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInvoicesFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListCustomers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListCustomersFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenItemsOfTheLargestCustomer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenItemsOfTheLargestCustomerFloor)->Unit(benchmark::kMillisecond);
// Waiting for the disk at commit is not CPU time, so elapsed time is used here to decide how many
// passes to run.
BENCHMARK(BM_SaveInvoicePostingFiveLines)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LedgerPostingOfTheSameEntry)->Unit(benchmark::kMicrosecond)->UseRealTime();
