#include "ledger/accounts.hpp"

#include <algorithm>

#include "ledger/format.hpp"
#include "money.hpp"
#include "t2125/lines.hpp"
#include "text/unicode.hpp"

namespace ledger {
namespace {

struct GifiRange {
  std::string_view type;
  int low;
  int high;
  std::string_view message;
};

constexpr GifiRange gifi_ranges[] = {
    {"asset", 1000, 2599, "Asset accounts use GIFI codes 1000 to 2599."},
    {"liability", 2600, 3499, "Liability accounts use GIFI codes 2600 to 3499."},
    {"equity", 3500, 3849, "Equity accounts use GIFI codes 3500 to 3849."},
    {"revenue", 8000, 8299, "Revenue accounts use GIFI codes 8000 to 8299."},
    {"cost_of_sales", 8300, 8519, "Cost of sales accounts use GIFI codes 8300 to 8519."},
    {"expense", 8520, 9999, "Expense accounts use GIFI codes 8520 to 9999."},
};

const GifiRange& range_for(std::string_view type) {
  for (const auto& range : gifi_ranges)
    if (range.type == type) return range;
  return gifi_ranges[5];  // no stored account has another type
}

std::unexpected<Error> account_not_found() { return invalid("Account not found."); }

}  // namespace

bool is_income_type(std::string_view type) { return type == "revenue" || type == "cost_of_sales" || type == "expense"; }

Result<std::vector<Account>> list_accounts(db::Connection& conn) {
  BEX_ASSIGN(auto rows, conn.prepare("SELECT id, number, name, type, is_active, is_system, gifi_code, t2125_line "
                                     "FROM accounts ORDER BY number"));
  return rows.collect([](db::Statement& row) {
    Account a{row.int64(0),   row.text(1),    row.text(2),          row.text(3),
              row.boolean(4), row.boolean(5), row.optional_text(6), row.optional_text(7)};
    if (is_income_type(a.type)) a.t2125_effective = t2125::effective_line(a.t2125_line, a.gifi_code);
    return a;
  });
}

Result<std::optional<std::string>> check_gifi_code(const std::optional<std::string>& code, std::string_view type) {
  if (!code) return std::optional<std::string>();
  std::string trimmed = text::trim_white_space(*code);
  if (trimmed.empty()) return std::optional<std::string>();
  if (trimmed.size() != 4 || !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return invalid("A GIFI code is four digits, like 8810.");
  const auto& range = range_for(type);
  int value = std::stoi(trimmed);
  if (value < range.low || value > range.high) return invalid(range.message);
  return std::optional<std::string>(std::move(trimmed));
}

Result<std::int64_t> create_account(db::Connection& conn, const NewAccount& account) {
  std::string number = text::trim_white_space(account.number);
  std::string name = text::trim_white_space(account.name);
  if (number.empty() || name.empty()) return invalid("Account number and name are required.");
  if (std::find(account_types.begin(), account_types.end(), account.type) == account_types.end())
    return invalid("Unknown account type: " + account.type);
  BEX_ASSIGN(auto taken, conn.query_int64("SELECT count(*) FROM accounts WHERE number = ?1", number));
  if (taken > 0) return invalid("Account number " + number + " is already in use.");
  BEX_ASSIGN(auto gifi, check_gifi_code(account.gifi_code, account.type));
  BEX_TRY(conn.execute("INSERT INTO accounts (number, name, type, gifi_code) VALUES (?1, ?2, ?3, ?4)", number, name,
                       account.type, gifi));
  return conn.last_insert_rowid();
}

Status set_gifi_code(db::Connection& conn, std::int64_t account_id, const std::optional<std::string>& code) {
  BEX_ASSIGN(auto type, conn.query_optional_text("SELECT type FROM accounts WHERE id = ?1", account_id));
  if (!type) return account_not_found();
  BEX_ASSIGN(auto gifi, check_gifi_code(code, *type));
  BEX_TRY(conn.execute("UPDATE accounts SET gifi_code = ?2 WHERE id = ?1", account_id, gifi));
  return {};
}

Status set_account_active(db::Connection& conn, std::int64_t account_id, bool active) {
  BEX_ASSIGN(auto found, conn.query("SELECT number || ' ' || name, is_system FROM accounts WHERE id = ?1", account_id));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return account_not_found();
  if (!active) {
    std::string label = found.text(0);
    if (found.boolean(1)) return invalid(label + " is used by the program itself, so it stays active.");
    // Summed here rather than by SQL so that a balance beyond 64 bits is refused in words.
    BEX_ASSIGN(auto lines,
               conn.query("SELECT debit_cents - credit_cents FROM journal_lines WHERE account_id = ?1", account_id));
    money::Sum balance;
    BEX_TRY(lines.each([&](db::Statement& row) { return balance.add(row.int64(0)); }));
    if (balance.total() != 0) {
      std::string amount = format_cents(balance.total());
      if (amount.front() == '-') amount.erase(0, 1);
      return invalid(label + " has a balance of " + amount +
                     ", so it stays active. Move the balance to another account with a journal entry first.");
    }
  }
  BEX_TRY(conn.execute("UPDATE accounts SET is_active = ?2 WHERE id = ?1", account_id, active));
  return {};
}

Result<std::int64_t> account_id_by_number(db::Connection& conn, std::string_view number) {
  BEX_ASSIGN(auto found, conn.query("SELECT id FROM accounts WHERE number = ?1", number));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return invalid("Account " + std::string(number) + " is missing from the chart of accounts.");
  return found.int64(0);
}

}  // namespace ledger
