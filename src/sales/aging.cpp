#include "sales/aging.hpp"

#include "db/connection.hpp"
#include "money.hpp"
#include "sales/allocations.hpp"

namespace sales::aging {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

unsigned digits(std::string_view text, std::size_t at, std::size_t count) {
  unsigned out = 0;
  for (std::size_t i = at; i < at + count; ++i) out = out * 10 + static_cast<unsigned>(text[i] - '0');
  return out;
}

std::int64_t day_number(std::string_view date) {
  return days_from_civil(digits(date, 0, 4), digits(date, 5, 2), digits(date, 8, 2));
}

Status add_to(Buckets& buckets, std::int64_t& total, unsigned bucket, std::int64_t amount) {
  BEX_ASSIGN(buckets[bucket], money::add(buckets[bucket], amount));
  BEX_ASSIGN(total, money::add(total, amount));
  return {};
}

struct Aged {
  std::int64_t days = 0;
  unsigned bucket = 0;
};

// Only what is owed ages; credits sit in Current however old.
Aged age(const allocations::OpenItem& item, std::string_view as_of) {
  if (item.open_cents <= 0) return {};
  const std::int64_t days = days_between(item.due_date, as_of);
  return {days, bucket_of(days)};
}

}  // namespace

std::int64_t days_between(std::string_view from, std::string_view to) { return day_number(to) - day_number(from); }

Result<Buckets> buckets_of(const std::vector<allocations::OpenItem>& items, std::string_view as_of) {
  Buckets buckets{};
  std::int64_t total = 0;
  for (const auto& item : items) BEX_TRY(add_to(buckets, total, age(item, as_of).bucket, item.open_cents));
  return buckets;
}

Result<AgingReport> build(db::Connection& conn, std::string_view as_of) {
  BEX_ASSIGN(bool valid, db::is_valid_date(conn, as_of));
  if (!valid) return invalid("Enter a valid date (YYYY-MM-DD).");
  BEX_ASSIGN(auto open, allocations::open_items(conn, as_of, std::nullopt));
  AgingReport report;
  report.as_of = std::string(as_of);
  for (auto& item : open) {
    if (report.customers.empty() || report.customers.back().customer_id != item.customer_id)
      report.customers.push_back({item.customer_id, std::move(item.customer_name), {}, 0, {}});
    AgingCustomer& customer = report.customers.back();
    const Aged aged = age(item, as_of);
    BEX_TRY(add_to(customer.buckets, customer.total_cents, aged.bucket, item.open_cents));
    customer.items.push_back({std::move(item.kind), item.id, std::move(item.number), std::move(item.date),
                              std::move(item.due_date), aged.days, aged.bucket, item.open_cents});
  }
  for (const auto& customer : report.customers)
    for (unsigned bucket = 0; bucket < bucket_count; ++bucket)
      BEX_TRY(add_to(report.buckets, report.total_cents, bucket, customer.buckets[bucket]));
  // SQLite's SUM refuses to overflow with its own words; the report says it as its other sums do.
  auto ledger_balance = conn.query_int64(
      "SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
      "JOIN journal_entries e ON e.id = l.entry_id JOIN accounts a ON a.id = l.account_id "
      "WHERE a.number = ?1 AND e.date <= ?2",
      "1100", as_of);
  if (!ledger_balance && ledger_balance.error().message() == "integer overflow") return fail(money::too_large());
  BEX_ASSIGN(report.ledger_balance_cents, std::move(ledger_balance));
  return report;
}

}  // namespace sales::aging
