#include "t2125/statement.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "gifi/balances.hpp"
#include "reports/checked.hpp"
#include "reports/fiscal.hpp"
#include "t2125/lines.hpp"
#include "t2125/type_lines.hpp"
#include "text/unicode.hpp"

namespace t2125 {
namespace {

enum class Group { Income, Cost, Expense };
using Key = std::pair<Group, std::string>;
using LineMap = std::map<Key, std::vector<GifiAccount>>;

Group group_of(std::string_view type) {
  if (type == "revenue") return Group::Income;
  if (type == "cost_of_sales") return Group::Cost;
  return Group::Expense;
}

// Removes one (group, line) entry from the working map and answers its accounts, so that no
// later step counts them again.
std::vector<GifiAccount> take(LineMap& map, Group group, std::string_view code) {
  auto it = map.find(Key{group, std::string(code)});
  if (it == map.end()) return {};
  auto accounts = std::move(it->second);
  map.erase(it);
  return accounts;
}

void by_number(std::vector<GifiAccount>& accounts) {
  std::stable_sort(accounts.begin(), accounts.end(),
                   [](const GifiAccount& a, const GifiAccount& b) { return a.number < b.number; });
}

Result<std::int64_t> liabilities_through(db::Connection& conn, std::string_view to) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT COALESCE(SUM(l.credit_cents - l.debit_cents), 0)
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    JOIN accounts a ON a.id = l.account_id
    WHERE a.type = 'liability' AND e.date <= ?1)",
                                   to));
  BEX_ASSIGN(bool row, reports::step_row(stmt));
  return row ? stmt.int64(0) : 0;
}

Json to_json(const std::vector<T2125Line>& lines) {
  Json out = Json::array();
  for (const auto& line : lines) out.push_back(to_json(line));
  return out;
}

}  // namespace

Result<std::vector<Balance>> balances(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT a.id, a.number, a.name, a.type, a.t2125_line, a.gifi_code, SUM(l.debit_cents - l.credit_cents) AS net
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    JOIN accounts a ON a.id = l.account_id
    WHERE a.type IN ('revenue', 'cost_of_sales', 'expense') AND e.date BETWEEN ?1 AND ?2
    GROUP BY a.id
    HAVING net <> 0
    ORDER BY a.number)",
                                   from, to));
  return reports::collect_rows(stmt, [](db::Statement& row) -> Result<Balance> {
    Balance balance{{row.int64(0), row.text(1), row.text(2), 0},
                    row.text(3),
                    effective_line(row.optional_text(4), row.optional_text(5))};
    BEX_ASSIGN(balance.account.amount_cents, money::mul(balance.type == "revenue" ? -1 : 1, row.int64(6)));
    return balance;
  });
}

Result<T2125Line> line(std::string_view code, std::vector<GifiAccount> accounts) {
  BEX_ASSIGN(auto amount, gifi::sum(accounts));
  return T2125Line{std::string(code), amount, false, std::move(accounts)};
}

T2125Line computed(std::string_view code, std::int64_t amount_cents, bool is_total) {
  return T2125Line{std::string(code), amount_cents, is_total, {}};
}

Result<std::vector<GifiAccount>> equity_activity(db::Connection& conn, EquityKind kind, std::string_view from,
                                                 std::string_view to) {
  // Drawings count a withdrawal positive; contributions count money put in positive.
  const std::string_view condition =
      kind == EquityKind::Drawings ? "a.gifi_code = '3700'" : "a.gifi_code BETWEEN '3500' AND '3599'";
  const std::int64_t sign = kind == EquityKind::Drawings ? 1 : -1;
  BEX_ASSIGN(auto stmt, conn.query(std::string(R"(
    SELECT a.id, a.number, a.name, SUM(l.debit_cents - l.credit_cents) AS net
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    JOIN accounts a ON a.id = l.account_id
    WHERE a.type = 'equity' AND )") + std::string(condition) +
                                       R"( AND e.date BETWEEN ?1 AND ?2
    GROUP BY a.id
    HAVING net <> 0
    ORDER BY a.number)",
                                   from, to));
  return reports::collect_rows(stmt, [&](db::Statement& row) -> Result<GifiAccount> {
    GifiAccount account{row.int64(0), row.text(1), row.text(2), 0};
    BEX_ASSIGN(account.amount_cents, money::mul(sign, row.int64(3)));
    return account;
  });
}

Result<T2125Report> build(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_TRY(reports::require_range(conn, from, to));
  BEX_ASSIGN(auto day_before, reports::day_before(conn, from));
  T2125Report report;
  report.from = std::string(from);
  report.to = std::string(to);

  // Sort the period's balances into the working map.
  BEX_ASSIGN(auto period, balances(conn, from, to));
  LineMap map;
  for (auto& balance : period) {
    if (!balance.line)
      report.unmapped.push_back(std::move(balance.account));
    else if (*balance.line == "0000")
      report.left_out.push_back(std::move(balance.account));
    else
      map[Key{group_of(balance.type), *balance.line}].push_back(std::move(balance.account));
  }

  // Income (part 3C).
  BEX_ASSIGN(auto sales, line("8000", take(map, Group::Income, "8000")));
  BEX_ASSIGN(auto other_income, line("8230", take(map, Group::Income, "8230")));
  BEX_ASSIGN(auto gross_income, money::add(sales.amount_cents, other_income.amount_cents));
  report.income.push_back(std::move(sales));
  report.income.push_back(std::move(other_income));
  report.income.push_back(computed("8299", gross_income, true));

  // Cost of goods sold (part 3D): the inventory figures stand in for the year-end adjustment.
  take(map, Group::Cost, "8500");
  BEX_ASSIGN(auto opening, gifi::inventory_balance(conn, day_before));
  BEX_ASSIGN(auto closing, gifi::inventory_balance(conn, to));
  std::vector<T2125Line> cost_lines;
  cost_lines.push_back(computed("8300", opening, false));
  money::Sum cost_of_goods;
  cost_of_goods += opening;
  for (std::string_view code : {"8320", "8340", "8360", "8450"}) {
    BEX_ASSIGN(auto cost_line, line(code, take(map, Group::Cost, code)));
    cost_of_goods += cost_line.amount_cents;
    cost_lines.push_back(std::move(cost_line));
  }
  cost_lines.push_back(computed("8500", closing, false));
  cost_of_goods -= closing;
  BEX_ASSIGN(auto line_8518, cost_of_goods.value());
  BEX_ASSIGN(auto line_8519, money::sub(gross_income, line_8518));
  const bool any_cost = line_8518 != 0 || std::any_of(cost_lines.begin(), cost_lines.end(),
                                                      [](const T2125Line& l) { return l.amount_cents != 0; });
  cost_lines.push_back(computed("8518", line_8518, true));
  cost_lines.push_back(computed("8519", line_8519, true));
  if (any_cost) report.cost_of_goods_sold = std::move(cost_lines);

  // Expenses (part 4). What is left in the map lands on its expense line or under other expenses.
  std::vector<GifiAccount> other_expenses = take(map, Group::Expense, "9270");
  std::map<std::string, std::vector<GifiAccount>, std::less<>> on_line;
  for (auto& [key, accounts] : map) {
    auto& target = (is_expense_line(key.second) && key.second != "9270") ? on_line[key.second] : other_expenses;
    target.insert(target.end(), std::make_move_iterator(accounts.begin()), std::make_move_iterator(accounts.end()));
  }
  map.clear();
  money::Sum expenses;
  for (std::string_view code : lines_for_type("expense")) {
    if (code == "9270") continue;
    auto it = on_line.find(code);
    if (it == on_line.end() || it->second.empty()) continue;
    by_number(it->second);
    BEX_ASSIGN(auto expense_line, line(code, std::move(it->second)));
    if (code == "8523") {
      report.meals_spent_cents = expense_line.amount_cents;
      expense_line.amount_cents /= 2;  // half is claimed; integer division rounds toward zero
    }
    expenses += expense_line.amount_cents;
    report.expenses.push_back(std::move(expense_line));
  }
  if (!other_expenses.empty()) {
    by_number(other_expenses);
    BEX_ASSIGN(auto other_line, line("9270", std::move(other_expenses)));
    expenses += other_line.amount_cents;
    report.expenses.push_back(std::move(other_line));
  }
  BEX_ASSIGN(auto line_9368, expenses.value());
  BEX_ASSIGN(auto line_9369, money::sub(line_8519, line_9368));
  report.expenses.push_back(computed("9368", line_9368, true));
  report.expenses.push_back(computed("9369", line_9369, true));

  // Details of equity (part 9).
  BEX_ASSIGN(auto liabilities, liabilities_through(conn, to));
  report.equity.push_back(computed("9931", liabilities, false));
  BEX_ASSIGN(auto drawings, equity_activity(conn, EquityKind::Drawings, from, to));
  BEX_ASSIGN(auto drawings_line, line("9932", std::move(drawings)));
  report.equity.push_back(std::move(drawings_line));
  BEX_ASSIGN(auto contributions, equity_activity(conn, EquityKind::Contributions, from, to));
  BEX_ASSIGN(auto contributions_line, line("9933", std::move(contributions)));
  report.equity.push_back(std::move(contributions_line));

  BEX_ASSIGN(report.ledger_net_income_cents, reports::earnings(conn, from, to));
  return report;
}

Status set_line(db::Connection& conn, std::int64_t account_id, const std::optional<std::string>& line) {
  BEX_ASSIGN(auto type, conn.query_optional_text("SELECT type FROM accounts WHERE id = ?1", account_id));
  if (!type) return invalid("Account not found.");
  std::optional<std::string> stored;
  if (line) {
    std::string code = text::trim_white_space(*line);
    if (!code.empty()) {
      if (*type != "revenue" && *type != "cost_of_sales" && *type != "expense")
        return invalid("Only income and expense accounts go on the T2125.");
      auto allowed = lines_for_type(*type);
      if (code != "0000" && std::find(allowed.begin(), allowed.end(), code) == allowed.end())
        return invalid(
            "Line " + code +
            " isn't a T2125 line for this kind of account. Choose one from the list, or 0000 to leave it off.");
      stored = std::move(code);
    }
  }
  BEX_TRY(conn.execute("UPDATE accounts SET t2125_line = ?1 WHERE id = ?2", stored, account_id));
  return {};
}

Json to_json(const T2125Line& line) {
  return Json{{"code", line.code},
              {"amountCents", line.amount_cents},
              {"isTotal", line.is_total},
              {"accounts", gifi::to_json(line.accounts)}};
}

Json to_json(const T2125Report& report) {
  return Json{{"from", report.from},
              {"to", report.to},
              {"income", to_json(report.income)},
              {"costOfGoodsSold", to_json(report.cost_of_goods_sold)},
              {"expenses", to_json(report.expenses)},
              {"equity", to_json(report.equity)},
              {"mealsSpentCents", report.meals_spent_cents},
              {"leftOut", gifi::to_json(report.left_out)},
              {"unmapped", gifi::to_json(report.unmapped)},
              {"ledgerNetIncomeCents", report.ledger_net_income_cents}};
}

}  // namespace t2125
