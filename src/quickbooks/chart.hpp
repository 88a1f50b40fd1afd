#pragma once
// The chart of accounts as the imports see it: every account with its number and type, the
// numbers already taken, the first free number of an account type's range, and money for notes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace quickbooks {

struct Existing {
  std::int64_t id = 0;
  std::string number;
  std::string name;
  std::string type;  // asset, liability, equity, revenue, cost_of_sales, expense
  bool is_system = false;
};

// Account numbers taken, compared as exact texts (1000 and 01000 differ).
using UsedNumbers = std::unordered_set<std::string>;

// Every account, active or not, ordered by number as text.
Result<std::vector<Existing>> existing_accounts(db::Connection& conn);
// The numbers of the accounts.
UsedNumbers used_numbers(const std::vector<Existing>& accounts);
// The first number of the type's range not in `used`, trying every tenth number first; empty
// when the range is full. The caller adds the number it takes.
std::string free_number(std::string_view account_type, const UsedNumbers& used);
// One plan row's choice: an account of the chart, or a new account to make.
struct Placement {
  const std::string& name;  // the other program's account name, for messages
  const std::optional<std::int64_t>& existing_id;
  const std::string& new_number;  // blank: a free number of the type
  const std::string& new_name;    // blank: the other program's name
  const std::string& account_type;
};
struct Placed {
  std::int64_t id = 0;
  bool created = false;
};
// The chosen account, made active again, or a new one whose number joins `used`. The inner
// failure is the ledger's refusal of the new account, left for the caller to name.
Result<std::expected<Placed, Error>> place_account(db::Connection& conn, const Placement& row, UsedNumbers& used);
// Marks inactive every account that isn't a system account, isn't kept and has no journal
// lines; answers how many were active before.
Result<std::int64_t> deactivate_unused(db::Connection& conn, const std::unordered_set<std::int64_t>& kept);

// "$1,234,567.89", "-$0.05": amounts in the notes shown to the user.
std::string money(std::int64_t cents);

}  // namespace quickbooks
