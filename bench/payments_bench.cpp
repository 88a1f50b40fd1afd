// Payments on the payables file of payables_bench: 80,000 payments, 100,000 applications and
// 20,000 payments from the owner's account 2500. Each operation runs beside its floor.
//
//   out/bench/bench_payments_bench                        generates the books in a temporary file
//   BEXLOR_BENCH_BOOKS=/path/books.sqlite ...             keeps (and reuses) the generated file
#include <benchmark/benchmark.h>

#include <string>
#include <tuple>
#include <vector>

#include "payables_books.hpp"

namespace {

using namespace payables_bench;

constexpr int payment_count = 80'000;  // with the core file's 10,000
// 80,000 less the 10,000 that fill makes (one bill in ten) leaves 70,000. It has to stay a
// multiple of vendor_count, or the second round of applications would pair payments with other
// vendors' bills.
constexpr int new_payments = payment_count - bill_count / 10;
constexpr int new_applications = 90'000;  // with the core file's 10,000
constexpr int owner_payments = 20'000;

// Above every cheque already on the file, so a kept file can be run again.
std::int64_t first_free_cheque(db::Connection& conn) {
  // MAX skips payments without a cheque number and is NULL when none has one; COALESCE then makes
  // the first number 1. Neither generator sets a cheque number, so newly generated books start
  // there.
  return must(conn.query_int64("SELECT COALESCE(MAX(cheque_number), 0) + 1 FROM bill_payments"));
}

// Adds the payments once; a kept file that already has them is used as it is.
Books& payment_books() {
  // The static runs the lambda on the first call only. The benchmarks call this before host(), so
  // the payments are committed before Host opens its connection.
  static bool filled = [] {
    auto& b = books();
    auto conn = must(db::open(b.file));
    // At least, not exactly, 80,000: the cheque benchmarks below commit further payments to a kept
    // file. The additions share one transaction, so an interrupted fill leaves the count at 10,000
    // and is done again in full.
    if (must(conn.query_int64("SELECT COUNT(*) FROM bill_payments")) >= payment_count) return true;
    auto owner = must(conn.query_int64("SELECT id FROM accounts WHERE number = '2500'"));
    auto tx = must(db::Transaction::begin(conn));
    auto entry =
        must(conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES (?1, 'Payment', 'bill_payment')"));
    auto jline =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                          "VALUES (?1, ?2, 'Vendor', ?3, ?4)"));
    auto payment =
        must(conn.prepare("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id) "
                          "VALUES (?1, ?2, ?3, 3000, ?4)"));
    auto applied = must(
        conn.prepare("INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) VALUES (?1, ?2, ?3, 1000)"));
    // Keeps the real rowids, because these payments are numbered after those already in the table.
    std::vector<std::int64_t> ids(new_payments);
    for (int p = 0; p < new_payments; ++p) {
      // Dates run from 2025-02-09 to 2025-04-09. The first equals the latest bill date, so no
      // payment is dated before the bill it is applied to.
      std::string date = date_of(1499 + p % 60);
      // The first 20,000 payments are credited to account 2500, the others to chequing.
      std::int64_t from = p < owner_payments ? owner : b.chequing;
      must(entry.reset());
      must(entry.bind_all(date));
      must(entry.run());
      std::int64_t entry_id = conn.last_insert_rowid();
      // Debits payables and credits the paying account by the same 3000, so each entry balances.
      // Both tuples must have the same type for the braced list to compile.
      for (auto [account, debit, credit] : {std::tuple{b.payable, 3000, 0}, std::tuple{from, 0, 3000}}) {
        must(jline.reset());
        must(jline.bind_all(entry_id, account, debit, credit));
        must(jline.run());
      }
      must(payment.reset());
      must(payment.bind_all(1 + p % vendor_count, date, from, entry_id));
      must(payment.run());
      ids[p] = conn.last_insert_rowid();
    }
    // Bill b+1 belongs to vendor 1 + b % 2,000, as does payment b % 70,000.
    for (int k = 0; k < new_applications; ++k) {
      // Bills 1 to 90,000 get 1000 each. From k = 70,000 the payments start over, so the first
      // 20,000 are applied twice and keep 1000 unapplied, while the others keep 2000. The vendors
      // still match because 70,000 is 35 full rounds of 2,000.
      must(applied.reset());
      // Repeats the payment's date formula on the payment's own index, so an application carries
      // the same date as its payment.
      must(applied.bind_all(date_of(1499 + (k % new_payments) % 60), ids[k % new_payments], k + 1));
      must(applied.run());
    }
    must(tx.commit());
    return true;
  }();
  (void)filled;
  return books();
}

void BM_PayablesAging(benchmark::State& state) {
  payment_books();
  auto& h = host();
  // The report date lies after every generated bill and payment, so the date filter drops none of
  // them.
  for (auto _ : state) benchmark::DoNotOptimize(h.call("payables_aging", R"({"asOf": "2025-06-30"})"));
  record_memory(state);
}
BENCHMARK(BM_PayablesAging)->Unit(benchmark::kMillisecond);

// The floor: the bucket sums per vendor by one hand-written query.
void BM_PayablesAgingFloor(benchmark::State& state) {
  payment_books();
  host().with_conn([&](db::Connection& conn) {
    // Bills count as positive, credits as negative, unapplied payments as negative and refunds as
    // positive; zero balances drop out. In new books bill 1 leaves 14689 - 5000 - 1000 = 8689, and
    // the first added payment leaves -1000, which goes to the first bucket because amounts not
    // above zero get 0 days. The latest due date, 2025-03-11, is 111 days before the report date,
    // so open generated bills land in the last bucket.
    auto stmt = must(conn.prepare(R"(
WITH alloc AS (SELECT * FROM effective_ap_allocations WHERE date <= ?1),
by_bill AS (SELECT bill_id AS id, SUM(amount_cents) AS cents FROM alloc WHERE bill_id IS NOT NULL GROUP BY bill_id),
by_credit AS (SELECT credit_id AS id, SUM(amount_cents) AS cents FROM alloc WHERE credit_id IS NOT NULL GROUP BY credit_id),
by_payment AS (SELECT payment_id AS id, SUM(amount_cents) AS cents FROM alloc WHERE payment_id IS NOT NULL GROUP BY payment_id),
by_refund AS (SELECT refund_id AS id, SUM(amount_cents) AS cents FROM alloc WHERE refund_id IS NOT NULL GROUP BY refund_id),
open AS (
  SELECT b.vendor_id, b.due_date AS due,
         (1 - 2 * b.is_credit) * (b.total_cents - COALESCE(x.cents, 0) - COALESCE(c.cents, 0)) AS cents
  FROM effective_bills b LEFT JOIN by_bill x ON x.id = b.id LEFT JOIN by_credit c ON c.id = b.id
  WHERE b.bill_date <= ?1
  UNION ALL
  SELECT p.vendor_id, p.date, (2 * p.is_refund - 1) * (p.amount_cents - COALESCE(x.cents, 0) - COALESCE(r.cents, 0))
  FROM bill_payments p LEFT JOIN by_payment x ON x.id = p.id LEFT JOIN by_refund r ON r.id = p.id
  WHERE p.voided_at IS NULL AND p.date <= ?1),
aged AS (SELECT vendor_id, cents, CASE WHEN cents <= 0 THEN 0 ELSE CAST(julianday(?1) - julianday(due) AS INTEGER) END AS days
         FROM open WHERE cents <> 0)
SELECT vendor_id, SUM(CASE WHEN days <= 0 THEN cents END), SUM(CASE WHEN days BETWEEN 1 AND 30 THEN cents END),
       SUM(CASE WHEN days BETWEEN 31 AND 60 THEN cents END), SUM(CASE WHEN days BETWEEN 61 AND 90 THEN cents END),
       SUM(CASE WHEN days > 90 THEN cents END)
FROM aged GROUP BY vendor_id)"));
    // The statement is prepared outside the loop, so only reset, bind and stepping are timed.
    // Column 0 is the vendor; the five buckets are columns 1 to 5.
    for (auto _ : state) {
      must(stmt.reset());
      must(stmt.bind_all("2025-06-30"));
      std::int64_t check = 0;
      while (must(stmt.step()))
        for (int c = 1; c <= 5; ++c) check += stmt.int64(c);
      benchmark::DoNotOptimize(check);
    }
  });
  record_memory(state);
}
BENCHMARK(BM_PayablesAgingFloor)->Unit(benchmark::kMillisecond);

void BM_VendorOpenItemsOfOneVendor(benchmark::State& state) {
  payment_books();
  auto& h = host();
  // Vendor 1 has 50 bills, each part paid by fill, and 35 of the added payments, which all have an
  // unapplied remainder.
  for (auto _ : state) benchmark::DoNotOptimize(h.call("vendor_open_items", R"({"vendorId": 1})"));
  record_memory(state);
}
BENCHMARK(BM_VendorOpenItemsOfOneVendor)->Unit(benchmark::kMillisecond);

// A payment of 10 cents by cheque applied a cent to each of 10 bills of one vendor, committed.
void BM_PaymentToTenBills(benchmark::State& state) {
  auto& b = payment_books();
  auto& h = host();
  std::int64_t cheque = 0;
  // Looked up once, outside the timed loop, and counted up from there. The library may call this
  // function several times, and each call starts above the cheques already committed.
  h.with_conn([&](db::Connection& conn) { cheque = first_free_cheque(conn); });
  for (auto _ : state) {
    Json allocations = Json::array();
    // Ids 1, 2001, up to 18001 are all bills of vendor 1. Each has 8689 cents open in new books,
    // so at a cent an iteration the same ten bills serve thousands of payments.
    for (int i = 0; i < 10; ++i) allocations.push_back({{"billId", 1 + vendor_count * i}, {"amountCents", 1}});
    Json args = {{"payment",
                  {{"vendorId", 1},
                   {"date", "2025-06-30"},
                   {"accountId", b.chequing},
                   {"chequeNumber", cheque++},
                   {"allocations", allocations}}}};
    // Building and dumping the arguments falls inside the timed loop, so the figure includes them.
    benchmark::DoNotOptimize(h.call("create_bill_payment", args.dump()));
  }
  record_memory(state);
}
BENCHMARK(BM_PaymentToTenBills)->Unit(benchmark::kMicrosecond);

// The floor: the entry, its two lines, the row, the source id and ten applications by hand.
void BM_PaymentToTenBillsFloor(benchmark::State& state) {
  auto& b = payment_books();
  host().with_conn([&](db::Connection& conn) {
    auto entry = must(
        conn.prepare("INSERT INTO journal_entries (date, memo, source) VALUES ('2025-06-30', ?1, 'bill_payment')"));
    auto jline =
        must(conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, credit_cents) "
                          "VALUES (?1, ?2, 'Vendor 1', ?3, ?4)"));
    auto payment =
        must(conn.prepare("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id, "
                          "cheque_number) VALUES (1, '2025-06-30', ?1, 10, ?2, ?3)"));
    auto link = must(conn.prepare("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2"));
    auto applied =
        must(conn.prepare("INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) "
                          "VALUES ('2025-06-30', ?1, ?2, 1)"));
    std::int64_t cheque = first_free_cheque(conn);
    for (auto _ : state) {
      // One transaction per iteration, so the cost of a commit is measured as it is for the
      // command. A deferred transaction takes the write lock only at its first insert.
      must(conn.exec("BEGIN DEFERRED"));
      must(entry.reset());
      must(entry.bind_all("Payment to Vendor 1 (cheque " + std::to_string(cheque) + ")"));
      must(entry.run());
      std::int64_t entry_id = conn.last_insert_rowid();
      for (auto [account, debit, credit] : {std::tuple{b.payable, 10, 0}, std::tuple{b.chequing, 0, 10}}) {
        must(jline.reset());
        must(jline.bind_all(entry_id, account, debit, credit));
        must(jline.run());
      }
      must(payment.reset());
      must(payment.bind_all(b.chequing, entry_id, cheque++));
      must(payment.run());
      // Saved before the applications are inserted, because each of them changes the last rowid.
      std::int64_t id = conn.last_insert_rowid();
      must(link.reset());
      // The payment row needs the entry's id, so the entry goes in first and receives the
      // payment's id as its source afterwards.
      must(link.bind_all(id, entry_id));
      must(link.run());
      for (int i = 0; i < 10; ++i) {
        must(applied.reset());
        must(applied.bind_all(id, 1 + vendor_count * i));
        must(applied.run());
      }
      must(conn.exec("COMMIT"));
    }
  });
  record_memory(state);
}
BENCHMARK(BM_PaymentToTenBillsFloor)->Unit(benchmark::kMicrosecond);

void BM_OwnerAccount(benchmark::State& state) {
  payment_books();
  auto& h = host();
  // The 20,000 payments made from account 2500 are the generated activity behind this figure.
  for (auto _ : state) benchmark::DoNotOptimize(h.call("owner_account", "{}"));
  record_memory(state);
}
BENCHMARK(BM_OwnerAccount)->Unit(benchmark::kMillisecond);

// The floor: the bare grouped query, stepped.
void BM_OwnerAccountFloor(benchmark::State& state) {
  payment_books();
  host().with_conn([&](db::Connection& conn) {
    // Credits less debits give a positive amount for money the owner put in: 3000 for each
    // generated payment. Grouping by entry yields one row per payment, and column 5 holds that
    // sum.
    auto stmt =
        must(conn.prepare("SELECT e.id, e.date, e.memo, e.source, e.source_id, SUM(l.credit_cents - l.debit_cents) "
                          "FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
                          "JOIN accounts a ON a.id = l.account_id WHERE a.number = '2500' "
                          "GROUP BY e.id ORDER BY e.date DESC, e.id DESC"));
    for (auto _ : state) {
      must(stmt.reset());
      std::int64_t check = 0;
      while (must(stmt.step())) check += stmt.int64(5);
      benchmark::DoNotOptimize(check);
    }
  });
  record_memory(state);
}
BENCHMARK(BM_OwnerAccountFloor)->Unit(benchmark::kMillisecond);

}  // namespace
