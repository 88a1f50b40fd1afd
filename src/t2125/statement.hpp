#pragma once
// The T2125 statement of business activities for a sole proprietor or partnership: income,
// cost of goods sold, expenses (meals at half) and details of equity, each account on its
// effective T2125 line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gifi/balances.hpp"

namespace t2125 {

using gifi::GifiAccount;

// One income or expense account's activity: credit-positive for revenue, debit-positive else.
struct Balance {
  GifiAccount account;
  std::string type;
  std::optional<std::string> line;  // the effective line
};

struct T2125Line {
  std::string code;
  std::int64_t amount_cents = 0;
  bool is_total = false;
  std::vector<GifiAccount> accounts;
};

struct T2125Report {
  std::string from;
  std::string to;
  std::vector<T2125Line> income;
  std::vector<T2125Line> cost_of_goods_sold;
  std::vector<T2125Line> expenses;
  std::vector<T2125Line> equity;
  std::int64_t meals_spent_cents = 0;
  std::vector<GifiAccount> left_out;
  std::vector<GifiAccount> unmapped;
  std::int64_t ledger_net_income_cents = 0;
};

// Which equity accounts an equity query takes.
enum class EquityKind { Drawings, Contributions };

Result<std::vector<Balance>> balances(db::Connection& conn, std::string_view from, std::string_view to);
Result<T2125Line> line(std::string_view code, std::vector<GifiAccount> accounts);
T2125Line computed(std::string_view code, std::int64_t amount_cents, bool is_total);
Result<std::vector<GifiAccount>> equity_activity(db::Connection& conn, EquityKind kind, std::string_view from,
                                                 std::string_view to);
Result<T2125Report> build(db::Connection& conn, std::string_view from, std::string_view to);

// Stores an account's own line; null or blank makes it follow its GIFI code again.
Status set_line(db::Connection& conn, std::int64_t account_id, const std::optional<std::string>& line);

Json to_json(const T2125Line& line);
Json to_json(const T2125Report& report);

}  // namespace t2125
