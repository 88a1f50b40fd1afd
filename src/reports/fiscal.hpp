#pragma once
// Building blocks shared by the statements and the tax schedules: the fiscal year of a date,
// one statement block, and net income between two dates. Every figure is computed from the
// journal lines when asked; nothing is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace reports {

// The start of the books, for ranges that run from the beginning.
inline constexpr std::string_view books_start = "0000-01-01";

struct ReportLine {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::int64_t amount_cents = 0;
};

struct ReportSection {
  std::vector<ReportLine> lines;
  std::int64_t total_cents = 0;
};

Json to_json(const ReportLine& line);
Json to_json(const ReportSection& section);

// First day of the fiscal year that contains `date` (a valid YYYY-MM-DD date).
std::string fiscal_year_start(std::string_view date, std::uint32_t start_month);

// The company's fiscal-year start month; 1 when the company row is missing.
Result<std::uint32_t> fiscal_year_start_month(db::Connection& conn);

// The day before a valid date, by SQLite's calendar.
Result<std::string> day_before(db::Connection& conn, std::string_view date);

// Accounts of one type with sign × (debits − credits) over [from, to], zero amounts left out,
// in account-number order.
Result<ReportSection> section(db::Connection& conn, std::string_view type, std::int64_t sign, std::string_view from,
                              std::string_view to);

// Credits minus debits of the income-statement types over [from, to]: positive is a profit.
Result<std::int64_t> earnings(db::Connection& conn, std::string_view from, std::string_view to);

// One account's activity over a range, split at a date: `net` over the whole range and
// `before_split` over the part dated before the split.
struct AccountTotal {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::string type;
  std::optional<std::string> gifi_code;
  std::int64_t net = 0;
  std::int64_t before_split = 0;
};

// Every account with lines in [from, to], in account-number order, from one pass over the
// lines: the statements that need several blocks read them all at once.
Result<std::vector<AccountTotal>> account_totals(db::Connection& conn, std::string_view from, std::string_view to,
                                                 std::string_view split);

// The sign a statement block gives a type: +1 for debit-normal types, -1 for credit-normal.
std::int64_t block_sign(std::string_view type);

// Both dates valid and in order, with the reports' messages.
Status require_range(db::Connection& conn, std::string_view from, std::string_view to);

}  // namespace reports
