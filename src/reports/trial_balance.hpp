#pragma once
// Every account's balance on a date in a debit and a credit column. Income-statement accounts
// carry the current fiscal year only; earlier years stand as one earnings figure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/fiscal.hpp"

namespace reports {

struct TrialBalanceLine {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::string type;
  std::optional<std::string> gifi_code;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct TrialBalance {
  std::string as_of;
  std::string fiscal_year_start;
  std::vector<TrialBalanceLine> lines;
  std::int64_t prior_years_earnings_cents = 0;
  std::int64_t total_debit_cents = 0;
  std::int64_t total_credit_cents = 0;
};

Result<TrialBalance> trial_balance(db::Connection& conn, std::string_view as_of);

Json to_json(const TrialBalance& balance);

}  // namespace reports
