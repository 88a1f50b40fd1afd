#pragma once
// What customers owe as of one date, spread over five ranges of days past due, beside the
// ledger balance of Accounts Receivable on that date.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "reports/aging.hpp"
#include "sales/allocations.hpp"

namespace sales::aging {

// The buckets and their labels are the ones payables ages by.
using reports::aging::bucket_count;
using reports::aging::bucket_labels;
using reports::aging::Buckets;

struct AgingItem {
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t days_overdue = 0;
  unsigned bucket = 0;
  std::int64_t balance_cents = 0;
};

struct AgingCustomer {
  std::int64_t customer_id = 0;
  std::string customer_name;
  Buckets buckets{};
  std::int64_t total_cents = 0;
  std::vector<AgingItem> items;
};

struct AgingReport {
  std::string as_of;
  std::vector<AgingCustomer> customers;
  Buckets buckets{};
  std::int64_t total_cents = 0;
  std::int64_t ledger_balance_cents = 0;
};

// The bucket of a number of days past due.
inline unsigned bucket_of(std::int64_t days_overdue) { return reports::aging::bucket_for(days_overdue); }
// Whole days from one valid YYYY-MM-DD date to another, as julianday's difference gives them.
std::int64_t days_between(std::string_view from, std::string_view to);

// One customer's open items as of the date, aged and summed as the report ages them.
Result<Buckets> buckets_of(const std::vector<allocations::OpenItem>& items, std::string_view as_of);

// Reads only; an overflowing sum is refused rather than wrapped.
Result<AgingReport> build(db::Connection& conn, std::string_view as_of);

}  // namespace sales::aging
