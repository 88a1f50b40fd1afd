#pragma once
// The pieces of the GIFI schedules: account balances on each type's normal side, grouped by
// GIFI code, and the lines of a schedule. Shared with the T2125 statement.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace gifi {

// One account under a line of a tax schedule.
struct GifiAccount {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::int64_t amount_cents = 0;
};

// One account's net activity over a range: debit-positive for assets, costs and expenses,
// credit-positive for liabilities, equity and revenue.
struct Balance {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::string type;
  std::optional<std::uint16_t> code;  // absent when the account has no (numeric) GIFI code
  std::int64_t amount_cents = 0;

  GifiAccount account() const { return {account_id, number, name, amount_cents}; }
};

struct GifiLine {
  std::string code;  // four digits
  std::int64_t amount_cents = 0;
  bool is_total = false;
  std::vector<GifiAccount> accounts;
};

// Code → the accounts under it, codes ascending, accounts in account-number order.
using CodeMap = std::map<std::uint16_t, std::vector<GifiAccount>>;

// Accounts of the given types with a non-zero amount over [from, to], in account-number order.
Result<std::vector<Balance>> balances(db::Connection& conn, const std::vector<std::string_view>& types,
                                      std::string_view from, std::string_view to);

// Balance on `date` of the asset accounts coded 1120–1129 (debit-positive).
Result<std::int64_t> inventory_balance(db::Connection& conn, std::string_view date);

CodeMap by_code(const std::vector<Balance>& balances, std::uint16_t low, std::uint16_t high);
Result<std::int64_t> sum(const CodeMap& map, std::uint16_t low, std::uint16_t high);
Result<std::int64_t> sum(const std::vector<GifiAccount>& accounts);

std::string code_text(std::uint16_t code);
Result<GifiLine> line(std::uint16_t code, std::vector<GifiAccount> accounts);
GifiLine computed(std::uint16_t code, std::int64_t amount_cents, bool is_total);

Json to_json(const GifiAccount& account);
Json to_json(const std::vector<GifiAccount>& accounts);
Json to_json(const GifiLine& line);
Json to_json(const std::vector<GifiLine>& lines);

}  // namespace gifi
