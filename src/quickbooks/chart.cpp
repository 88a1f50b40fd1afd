/*
 * Reads the chart of accounts, picks free numbers by account type, and creates, reactivates or
 * deactivates accounts for an import. The caller turns the loaded accounts into a set of used
 * numbers and passes that same set to each place_account call, which adds the numbers it takes.
 * Deactivation belongs after placement, since it needs the ids to keep.
 */
#include "quickbooks/chart.hpp"

#include "db/rows.hpp"
#include "ledger/accounts.hpp"
#include "text/unicode.hpp"

namespace quickbooks {
namespace {

struct Range {
  int first, last;
};

// An unknown type gets 6000 to 6999, a narrower range than "expense", which runs to 9999.
Range range_of(std::string_view type) {
  if (type == "asset") return {1000, 1999};
  if (type == "liability") return {2000, 2999};
  if (type == "equity") return {3000, 3999};
  if (type == "revenue") return {4000, 4999};
  if (type == "cost_of_sales") return {5000, 5999};
  if (type == "expense") return {6000, 9999};
  return {6000, 6999};
}

Result<Existing> existing_from_row(const db::Statement& row) {
  Existing out;
  BEX_ASSIGN(out.id, db::rows::int64(row, 0));
  BEX_ASSIGN(out.number, db::rows::text(row, 1));
  BEX_ASSIGN(out.name, db::rows::text(row, 2));
  BEX_ASSIGN(out.type, db::rows::text(row, 3));
  BEX_ASSIGN(out.is_system, db::rows::boolean(row, 4));
  return out;
}

}  // namespace

Result<std::vector<Existing>> existing_accounts(db::Connection& conn) {
  BEX_ASSIGN(auto stmt,
             db::rows::bound(conn, "SELECT id, number, name, type, is_system FROM accounts ORDER BY number"));
  return db::rows::read_all<Existing>(stmt, existing_from_row);
}

UsedNumbers used_numbers(const std::vector<Existing>& accounts) {
  UsedNumbers used;
  used.reserve(accounts.size() * 2);
  for (const auto& account : accounts) used.insert(account.number);
  return used;
}

// With 6000 and 6010 used, an expense gets 6020. Once every tenth number up to 9990 is gone, the
// second loop fills the gaps, starting with 6001.
std::string free_number(std::string_view account_type, const UsedNumbers& used) {
  auto [first, last] = range_of(account_type);
  for (int n = first; n <= last; n += 10)
    if (auto text = std::to_string(n); !used.contains(text)) return text;
  for (int n = first; n <= last; ++n)
    if (auto text = std::to_string(n); !used.contains(text)) return text;
  return {};
}

std::string money(std::int64_t cents) {
  bool negative = cents < 0;
  // The magnitude in unsigned arithmetic, so the most negative amount has one too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string dollars = std::to_string(magnitude / 100);
  std::string grouped;
  for (std::size_t i = 0; i < dollars.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 100005 cents gives "1000", a
    // comma after the 1, and "$1,000.05" with the cents padded.
    if (i > 0 && (dollars.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(dollars[i]);
  }
  auto rest = magnitude % 100;
  return std::string(negative ? "-" : "") + "$" + grouped + "." + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// The outer failures for a vanished account or a missing type already name the row in their
// message; the inner one doesn't, which is why it is kept apart.
Result<std::expected<Placed, Error>> place_account(db::Connection& conn, const Placement& row, UsedNumbers& used) {
  using Outcome = std::expected<Placed, Error>;
  if (row.existing_id) {
    BEX_ASSIGN(int changed, conn.execute("UPDATE accounts SET is_active = 1 WHERE id = ?1", *row.existing_id));
    // SQLite counts a matched row even when its value stays the same, so zero means the id is
    // gone, not that the account was already active.
    if (changed == 0) return invalid("The account chosen for " + row.name + " no longer exists.");
    return Outcome(Placed{*row.existing_id, false});
  }
  if (row.account_type.empty()) return invalid("Choose an account type for " + row.name + ".");
  std::string number = text::trim_white_space(row.new_number);
  if (number.empty()) number = free_number(row.account_type, used);
  const std::string& name = text::trim_white_space(row.new_name).empty() ? row.name : row.new_name;
  auto created = ledger::create_account(conn, {number, name, row.account_type, std::nullopt});
  if (!created) return Outcome(std::unexpected(created.error()));
  // The number joins the set only after the ledger accepts the account. The next blank number then
  // moves on: after 6020 comes 6030, if that is free.
  used.insert(number);
  return Outcome(Placed{*created, true});
}

Result<std::int64_t> deactivate_unused(db::Connection& conn, const std::unordered_set<std::int64_t>& kept) {
  BEX_ASSIGN(auto chart, existing_accounts(conn));
  std::int64_t count = 0;
  for (const auto& account : chart) {
    if (account.is_system || kept.contains(account.id)) continue;
    BEX_ASSIGN(auto used, db::rows::aggregate(conn, "SELECT EXISTS (SELECT 1 FROM journal_lines WHERE account_id = ?1)",
                                              account.id));
    if (used) continue;
    // The is_active condition leaves accounts that are already inactive out of the count.
    BEX_ASSIGN(int changed,
               conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1 AND is_active = 1", account.id));
    count += changed;
  }
  return count;
}

}  // namespace quickbooks
