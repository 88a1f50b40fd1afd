#pragma once
// The chart of accounts as the imports see it: every account with its number and type, the
// numbers already taken, the first free number of an account type's range, and money for notes.
#include <cstdint>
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
// "$1,234,567.89", "-$0.05": amounts in the notes shown to the user.
std::string money(std::int64_t cents);

}  // namespace quickbooks
