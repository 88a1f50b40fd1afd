#pragma once
// Sales-tax codes with effective-dated rates (read only: they come from the company file's seed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"

namespace tax {

struct TaxCode {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::int64_t rate_bp = 0;  // in effect on the date asked; 0 when none is
  bool is_default = false;   // chosen from the company's province
};

// Which account of a code: tax charged on sales or tax paid on purchases.
enum class Side { Collected, Paid };

// Every code in id order with its rate on the date.
Result<std::vector<TaxCode>> list_codes(db::Connection& conn, std::string_view date);

// The rate in basis points in force on the date and the code's account for that side
// (none when the code has none). The date is the caller's to have checked.
Result<std::pair<std::int64_t, std::optional<std::int64_t>>> rate_and_account(db::Connection& conn,
                                                                              std::int64_t tax_code_id,
                                                                              std::string_view date, Side side);

}  // namespace tax
