#include "gifi/report.hpp"

#include <algorithm>

#include "reports/checked.hpp"
#include "reports/fiscal.hpp"

namespace gifi {
namespace {

// Appends one line per code of the map within [low, high].
Status emit_codes(std::vector<GifiLine>& out, const CodeMap& map, std::uint16_t low, std::uint16_t high) {
  for (auto it = map.lower_bound(low); it != map.end() && it->first <= high; ++it) {
    BEX_ASSIGN(auto emitted, line(it->first, it->second));
    out.push_back(std::move(emitted));
  }
  return {};
}

std::vector<Balance> of_type(const std::vector<Balance>& balances, std::string_view type) {
  std::vector<Balance> out;
  for (const auto& balance : balances)
    if (balance.type == type) out.push_back(balance);
  return out;
}

void take_unmapped(const std::vector<Balance>& balances, std::vector<GifiAccount>& unmapped) {
  for (const auto& balance : balances)
    if (!balance.code) unmapped.push_back(balance.account());
}

// Sum of the balances whose code lies in [low, high].
Result<std::int64_t> coded_sum(const std::vector<Balance>& balances, std::uint16_t low, std::uint16_t high) {
  return sum(by_code(balances, low, high), low, high);
}

Status income_statement(db::Connection& conn, GifiReport& report, std::string_view day_before) {
  BEX_ASSIGN(auto income, balances(conn, {"revenue", "cost_of_sales", "expense"}, report.from, report.to));
  take_unmapped(income, report.unmapped);
  const CodeMap revenue = by_code(of_type(income, "revenue"), 8000, 8299);
  CodeMap cost = by_code(of_type(income, "cost_of_sales"), 8300, 8519);
  const CodeMap expense = by_code(of_type(income, "expense"), 8520, 9999);
  BEX_ASSIGN(auto opening, inventory_balance(conn, day_before));
  BEX_ASSIGN(auto closing, inventory_balance(conn, report.to));
  // The year-end adjustment accounts are replaced by the two inventory figures.
  cost.erase(8300);
  cost.erase(8500);
  const bool has_inventory = opening != 0 || closing != 0;

  auto& out = report.income_statement;
  BEX_TRY(emit_codes(out, revenue, 8000, 8088));
  BEX_ASSIGN(auto line_8089, sum(revenue, 8000, 8088));
  out.push_back(computed(8089, line_8089, true));
  BEX_TRY(emit_codes(out, revenue, 8090, 8298));
  BEX_ASSIGN(auto line_8299, sum(revenue, 8000, 8298));
  out.push_back(computed(8299, line_8299, true));

  if (has_inventory) out.push_back(computed(8300, opening, false));
  BEX_TRY(emit_codes(out, cost, 8300, 8517));
  if (has_inventory) out.push_back(computed(8500, closing, false));
  BEX_ASSIGN(auto purchases, sum(cost, 8300, 8519));
  money::Sum cost_of_sales;
  cost_of_sales += opening;
  cost_of_sales += purchases;
  cost_of_sales -= closing;
  BEX_ASSIGN(auto line_8518, cost_of_sales.value());
  out.push_back(computed(8518, line_8518, true));
  BEX_ASSIGN(auto line_8519, money::sub(line_8089, line_8518));
  out.push_back(computed(8519, line_8519, true));

  BEX_TRY(emit_codes(out, expense, 8520, 9366));
  BEX_ASSIGN(auto line_9367, sum(expense, 8520, 9366));
  out.push_back(computed(9367, line_9367, true));
  BEX_ASSIGN(auto line_9368, money::add(line_9367, line_8518));
  out.push_back(computed(9368, line_9368, true));
  BEX_ASSIGN(auto line_9970, money::sub(line_8299, line_9368));
  out.push_back(computed(9970, line_9970, true));
  BEX_TRY(emit_codes(out, expense, 9367, 9999));
  BEX_ASSIGN(auto after_tax_items, sum(expense, 9367, 9999));
  BEX_ASSIGN(auto line_9999, money::sub(line_9970, after_tax_items));
  out.push_back(computed(9999, line_9999, true));
  return {};
}

Result<std::int64_t> retained_earnings(db::Connection& conn, GifiReport& report, std::string_view day_before) {
  BEX_ASSIGN(auto opening_equity, balances(conn, {"equity"}, reports::books_start, day_before));
  BEX_ASSIGN(auto opening_coded, coded_sum(opening_equity, 3600, 3849));
  BEX_ASSIGN(auto earlier_earnings, reports::earnings(conn, reports::books_start, day_before));
  BEX_ASSIGN(auto period_equity, balances(conn, {"equity"}, report.from, report.to));
  std::vector<GifiAccount> dividends, other_items;
  for (const auto& balance : period_equity) {
    if (!balance.code) continue;
    if (*balance.code == 3700) {
      GifiAccount dividend = balance.account();
      BEX_ASSIGN(dividend.amount_cents, money::mul(-1, dividend.amount_cents));
      dividends.push_back(std::move(dividend));
    } else if (*balance.code >= 3600 && *balance.code <= 3849) {
      other_items.push_back(balance.account());
    }
  }

  auto& out = report.retained_earnings;
  BEX_ASSIGN(auto line_3660, money::add(earlier_earnings, opening_coded));
  out.push_back(computed(3660, line_3660, false));
  out.push_back(computed(3680, report.ledger_net_income_cents, false));
  std::int64_t line_3700 = 0, line_3740 = 0;
  if (!dividends.empty()) {
    BEX_ASSIGN(auto emitted, line(3700, std::move(dividends)));
    line_3700 = emitted.amount_cents;
    out.push_back(std::move(emitted));
  }
  if (!other_items.empty()) {
    BEX_ASSIGN(auto emitted, line(3740, std::move(other_items)));
    line_3740 = emitted.amount_cents;
    out.push_back(std::move(emitted));
  }
  money::Sum closing;
  closing += line_3660;
  closing += report.ledger_net_income_cents;
  closing -= line_3700;
  closing += line_3740;
  BEX_ASSIGN(auto line_3849, closing.value());
  out.push_back(computed(3849, line_3849, true));
  return line_3849;
}

Status balance_sheet(db::Connection& conn, GifiReport& report, std::int64_t line_3849) {
  BEX_ASSIGN(auto balance_sheet_balances,
             balances(conn, {"asset", "liability", "equity"}, reports::books_start, report.to));
  take_unmapped(balance_sheet_balances, report.unmapped);
  const CodeMap assets = by_code(of_type(balance_sheet_balances, "asset"), 1000, 2598);
  const CodeMap liabilities = by_code(of_type(balance_sheet_balances, "liability"), 2600, 3498);
  const CodeMap equity = by_code(of_type(balance_sheet_balances, "equity"), 3500, 3599);

  auto& out = report.balance_sheet;
  BEX_TRY(emit_codes(out, assets, 1000, 1598));
  BEX_ASSIGN(auto line_1599, sum(assets, 1000, 1598));
  out.push_back(computed(1599, line_1599, true));
  BEX_TRY(emit_codes(out, assets, 1600, 2598));
  BEX_ASSIGN(auto line_2599, sum(assets, 1000, 2598));
  out.push_back(computed(2599, line_2599, true));

  BEX_TRY(emit_codes(out, liabilities, 2600, 3138));
  BEX_ASSIGN(auto line_3139, sum(liabilities, 2600, 3138));
  out.push_back(computed(3139, line_3139, true));
  BEX_TRY(emit_codes(out, liabilities, 3140, 3449));
  BEX_ASSIGN(auto line_3450, sum(liabilities, 3140, 3449));
  if (line_3450 != 0) out.push_back(computed(3450, line_3450, true));
  BEX_TRY(emit_codes(out, liabilities, 3451, 3498));
  BEX_ASSIGN(auto line_3499, sum(liabilities, 2600, 3498));
  out.push_back(computed(3499, line_3499, true));

  BEX_TRY(emit_codes(out, equity, 3500, 3599));
  out.push_back(computed(3600, line_3849, false));
  BEX_ASSIGN(auto share_capital, sum(equity, 3500, 3599));
  BEX_ASSIGN(auto line_3620, money::add(share_capital, line_3849));
  out.push_back(computed(3620, line_3620, true));
  BEX_ASSIGN(auto line_3640, money::add(line_3620, line_3499));
  out.push_back(computed(3640, line_3640, true));
  return {};
}

}  // namespace

Result<GifiReport> build(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_TRY(reports::require_range(conn, from, to));
  BEX_ASSIGN(auto day_before, reports::day_before(conn, from));
  GifiReport report;
  report.from = std::string(from);
  report.to = std::string(to);
  BEX_TRY(income_statement(conn, report, day_before));
  BEX_ASSIGN(report.ledger_net_income_cents, reports::earnings(conn, from, to));
  BEX_ASSIGN(auto line_3849, retained_earnings(conn, report, day_before));
  BEX_TRY(balance_sheet(conn, report, line_3849));
  std::stable_sort(report.unmapped.begin(), report.unmapped.end(),
                   [](const GifiAccount& a, const GifiAccount& b) { return a.number < b.number; });
  return report;
}

Json to_json(const GifiReport& report) {
  return Json{{"from", report.from},
              {"to", report.to},
              {"balanceSheet", to_json(report.balance_sheet)},
              {"retainedEarnings", to_json(report.retained_earnings)},
              {"incomeStatement", to_json(report.income_statement)},
              {"unmapped", to_json(report.unmapped)},
              {"ledgerNetIncomeCents", report.ledger_net_income_cents}};
}

}  // namespace gifi
