#pragma once
// Every journal line of each account between two dates, with opening, running and closing
// balances (debit-positive). Income-statement accounts open from the fiscal-year start of
// `from`; the running balance then carries through the whole range without restarting.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/fiscal.hpp"

namespace reports {

struct LedgerLine {
  std::int64_t entry_id = 0;
  std::string date;
  std::string memo;
  std::string description;
  std::string source;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
  std::int64_t balance_cents = 0;
};

struct LedgerAccount {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::string type;
  std::int64_t opening_cents = 0;
  std::vector<LedgerLine> lines;
  std::int64_t closing_cents = 0;
};

// All accounts with an opening or lines in the range, or just the one asked for (even when
// empty); an id that names no account gives an empty list.
Result<std::vector<LedgerAccount>> general_ledger(db::Connection& conn, std::string_view from, std::string_view to,
                                                  std::optional<std::int64_t> account_id);

Json to_json(const LedgerAccount& account);
Json to_json(const std::vector<LedgerAccount>& accounts);

}  // namespace reports
