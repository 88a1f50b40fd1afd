#include "gifi/balances.hpp"

#include <cstdio>

#include "reports/checked.hpp"

namespace gifi {
namespace {

// A GIFI code as stored: exactly digits, read as a number that fits 16 bits.
std::optional<std::uint16_t> read_code(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::int64_t normal_sign(std::string_view type) {
  return (type == "liability" || type == "equity" || type == "revenue") ? -1 : 1;
}

}  // namespace

Result<std::vector<Balance>> balances(db::Connection& conn, const std::vector<std::string_view>& types,
                                      std::string_view from, std::string_view to) {
  std::string placeholders;
  for (std::size_t i = 0; i < types.size(); ++i) placeholders += (i ? ", ?" : "?") + std::to_string(i + 3);
  // Grouping by the line's account before joining the accounts keeps the scan in date order.
  BEX_ASSIGN(auto stmt, conn.prepare(R"(
    SELECT a.id, a.number, a.name, a.type, a.gifi_code, t.net
    FROM (SELECT l.account_id, SUM(l.debit_cents - l.credit_cents) AS net
          FROM journal_lines l
          JOIN journal_entries e ON e.id = l.entry_id
          JOIN accounts la ON la.id = l.account_id
          WHERE e.date BETWEEN ?1 AND ?2 AND la.type IN ()" +
                                     placeholders + R"()
          GROUP BY l.account_id) t
    JOIN accounts a ON a.id = t.account_id
    WHERE t.net <> 0
    ORDER BY a.number)"));
  BEX_TRY(stmt.bind(1, from));
  BEX_TRY(stmt.bind(2, to));
  for (std::size_t i = 0; i < types.size(); ++i) BEX_TRY(stmt.bind(static_cast<int>(i + 3), types[i]));
  return reports::collect_rows(stmt, [](db::Statement& row) -> Result<Balance> {
    Balance balance{row.int64(0), row.text(1), row.text(2), row.text(3), read_code(row.optional_text(4))};
    BEX_ASSIGN(balance.amount_cents, money::mul(normal_sign(balance.type), row.int64(5)));
    return balance;
  });
}

Result<std::int64_t> inventory_balance(db::Connection& conn, std::string_view date) {
  BEX_ASSIGN(auto assets, balances(conn, {"asset"}, "0000-01-01", date));
  return sum(by_code(assets, 1120, 1129), 1120, 1129);
}

CodeMap by_code(const std::vector<Balance>& balances, std::uint16_t low, std::uint16_t high) {
  CodeMap map;
  for (const auto& balance : balances)
    if (balance.code && *balance.code >= low && *balance.code <= high) map[*balance.code].push_back(balance.account());
  return map;
}

Result<std::int64_t> sum(const std::vector<GifiAccount>& accounts) {
  money::Sum total;
  for (const auto& account : accounts) total += account.amount_cents;
  return total.value();
}

Result<std::int64_t> sum(const CodeMap& map, std::uint16_t low, std::uint16_t high) {
  money::Sum total;
  for (auto it = map.lower_bound(low); it != map.end() && it->first <= high; ++it) {
    BEX_ASSIGN(auto code_sum, sum(it->second));
    total += code_sum;
  }
  return total.value();
}

std::string code_text(std::uint16_t code) {
  char out[8];
  std::snprintf(out, sizeof out, "%04u", static_cast<unsigned>(code));
  return out;
}

Result<GifiLine> line(std::uint16_t code, std::vector<GifiAccount> accounts) {
  BEX_ASSIGN(auto amount, sum(accounts));
  return GifiLine{code_text(code), amount, false, std::move(accounts)};
}

GifiLine computed(std::uint16_t code, std::int64_t amount_cents, bool is_total) {
  return GifiLine{code_text(code), amount_cents, is_total, {}};
}

Json to_json(const GifiAccount& account) {
  return Json{{"accountId", account.account_id},
              {"number", account.number},
              {"name", account.name},
              {"amountCents", account.amount_cents}};
}

Json to_json(const std::vector<GifiAccount>& accounts) {
  Json out = Json::array();
  for (const auto& account : accounts) out.push_back(to_json(account));
  return out;
}

Json to_json(const GifiLine& line) {
  return Json{{"code", line.code},
              {"amountCents", line.amount_cents},
              {"isTotal", line.is_total},
              {"accounts", to_json(line.accounts)}};
}

Json to_json(const std::vector<GifiLine>& lines) {
  Json out = Json::array();
  for (const auto& line : lines) out.push_back(to_json(line));
  return out;
}

}  // namespace gifi
