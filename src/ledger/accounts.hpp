#pragma once
// The chart of accounts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace ledger {

// The six account types, in their fixed order.
inline constexpr std::array<std::string_view, 6> account_types = {"asset",   "liability",     "equity",
                                                                  "revenue", "cost_of_sales", "expense"};
// revenue, cost_of_sales and expense: the types that carry a T2125 line.
bool is_income_type(std::string_view type);

struct Account {
  std::int64_t id = 0;
  std::string number;
  std::string name;
  std::string type;
  bool is_active = true;
  bool is_system = false;
  std::optional<std::string> gifi_code;
  std::optional<std::string> t2125_line;       // the account's own line
  std::optional<std::string> t2125_effective;  // own line, else its GIFI code's line
};

struct NewAccount {
  std::string number;
  std::string name;
  std::string type;
  std::optional<std::string> gifi_code;
};

// Every account, active or not, ordered by number as text.
Result<std::vector<Account>> list_accounts(db::Connection& conn);
Result<std::int64_t> create_account(db::Connection& conn, const NewAccount& account);
Status set_account_active(db::Connection& conn, std::int64_t account_id, bool active);
// The trimmed code when it fits the type's range, none for a blank code.
Result<std::optional<std::string>> check_gifi_code(const std::optional<std::string>& code, std::string_view type);
Status set_gifi_code(db::Connection& conn, std::int64_t account_id, const std::optional<std::string>& code);
// The account whose number is exactly this text, active or not.
Result<std::int64_t> account_id_by_number(db::Connection& conn, std::string_view number);

}  // namespace ledger
