#pragma once
// The aging report shared by receivables and payables: five buckets by days past due, one row
// per customer or vendor in the order of their open items, and the ledger balance beside it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "json.hpp"

namespace reports::aging {

inline constexpr std::size_t bucket_count = 5;
inline constexpr std::array<std::string_view, bucket_count> bucket_labels = {
    "Current", "1\u201330 days", "31\u201360 days", "61\u201390 days", "Over 90 days"};

using Buckets = std::array<std::int64_t, bucket_count>;

// One open document as the report's input; a party's items come consecutively.
struct OpenItem {
  std::int64_t party_id = 0;
  std::string party_name;
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t open_cents = 0;  // above 0 only for amounts owed
};

struct Item {
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t days_overdue = 0;
  unsigned bucket = 0;
  std::int64_t balance_cents = 0;
};

struct Party {
  std::int64_t id = 0;
  std::string name;
  Buckets buckets{};
  std::int64_t total_cents = 0;
  std::vector<Item> items;
};

struct Report {
  std::string as_of;
  std::vector<Party> parties;
  Buckets buckets{};
  std::int64_t total_cents = 0;
  std::int64_t ledger_balance_cents = 0;
};

// 0 or fewer days: Current; then 1–30, 31–60, 61–90, and over 90.
unsigned bucket_for(std::int64_t days_overdue);

// Groups the items by party and ages those owed; every sum is checked. The as-of date must
// already be valid; the ledger balance is left for the caller.
Result<Report> build(db::Connection& conn, std::string_view as_of, const std::vector<OpenItem>& items);

// The balance of the account on the date: sign +1 gives debits minus credits, −1 credits minus debits,
// over every line on the account dated on or before the date.
Result<std::int64_t> ledger_balance(db::Connection& conn, std::string_view account_number, std::string_view as_of,
                                    int sign);

// The report as the pages read it; party_key names the list ("customers", "vendors") and
// id_key, name_key the keys of each row ("vendorId", "vendorName").
Json to_json(const Report& report, std::string_view party_key, std::string_view id_key, std::string_view name_key);

}  // namespace reports::aging
