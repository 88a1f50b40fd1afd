#pragma once
// Where an account of another program goes in the company's chart: an existing account, or a
// new one with a proposed number, name and type; and which plan row a trial-balance line is for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json.hpp"
#include "json/read.hpp"
#include "quickbooks/chart.hpp"
#include "quickbooks/reports.hpp"

namespace quickbooks {

// One row of the account part of a plan.
struct AccountMap {
  std::string qb_name;
  std::optional<std::string> qb_type;       // none for an account known only from the trial balance
  std::optional<std::int64_t> existing_id;  // none: a new account
  std::string new_number;                   // empty: a free number is picked when importing
  std::string new_name;
  std::string account_type;  // empty until somebody chooses one
  std::int64_t balance_cents = 0;
};

Json to_json(const AccountMap& row);
json_read::Read<void> read_record(const Json& value, AccountMap& out);

// The chart's type for a QuickBooks type text, none when it isn't one QuickBooks uses.
std::optional<std::string> account_type_for(std::string_view qb_type);

// The chart with look-ups by number and by normalised name, built once for a whole plan.
class Chart {
public:
  explicit Chart(std::vector<Existing> accounts);
  const std::vector<Existing>& accounts() const { return accounts_; }
  const Existing* by_number(std::string_view number) const;
  // Positions of the accounts with this normalised name, in chart order.
  const std::vector<std::size_t>* by_name(const std::string& normalised) const;

private:
  std::vector<Existing> accounts_;
  std::unordered_map<std::string, std::size_t> numbers_;
  std::unordered_map<std::string, std::vector<std::size_t>> names_;
};

// Maps one account; a proposed new number is added to `used`.
AccountMap map_account(const reports::QbAccount& account, const std::optional<std::string>& account_type,
                       const Chart& chart, UsedNumbers& used);

// Finds the plan row a trial-balance line belongs to: by the whole name, else by own name
// (with equal numbers when both have one). Rows may be added as the plan grows.
class RowFinder {
public:
  explicit RowFinder(const std::vector<AccountMap>& rows);
  void add(const AccountMap& row, std::size_t position);
  std::optional<std::size_t> find(std::string_view line_name) const;

private:
  struct Own {
    std::size_t position;
    std::optional<std::string> number;
  };
  std::unordered_map<std::string, std::size_t> whole_;
  std::unordered_map<std::string, std::vector<Own>> own_;
};

std::optional<std::size_t> find_map(const std::vector<AccountMap>& rows, std::string_view line_name);

// A QuickBooks account made from a trial-balance line's name alone.
reports::QbAccount account_from_line(std::string_view line_name);

}  // namespace quickbooks
