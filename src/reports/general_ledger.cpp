#include "reports/general_ledger.hpp"

#include <algorithm>
#include <tuple>

#include "ledger/accounts.hpp"
#include "reports/checked.hpp"

namespace reports {
namespace {

struct AccountRow {
  std::int64_t id;
  std::string number, name, type;
};

Result<std::vector<AccountRow>> read_accounts(db::Connection& conn, std::optional<std::int64_t> account_id) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT id, number, name, type FROM accounts "
                                   "WHERE ?1 IS NULL OR id = ?1 ORDER BY number",
                                   account_id));
  return collect_rows(stmt, [](db::Statement& row) {
    return AccountRow{row.int64(0), row.text(1), row.text(2), row.text(3)};
  });
}

}  // namespace

Result<std::vector<LedgerAccount>> general_ledger(db::Connection& conn, std::string_view from, std::string_view to,
                                                  std::optional<std::int64_t> account_id) {
  BEX_TRY(require_range(conn, from, to));
  BEX_ASSIGN(auto month, fiscal_year_start_month(conn));
  const std::string year_start = fiscal_year_start(from, month);
  BEX_ASSIGN(auto accounts, read_accounts(conn, account_id));

  // One pass over each account's lines from where its opening starts to `to`: the lines before
  // `from` only add to the opening, so every line is read once, in the order of the account
  // index, and only the range's lines are kept and put in date order here.
  BEX_ASSIGN(auto lines_stmt, conn.prepare(R"(
    SELECT e.id, e.date, l.id, l.debit_cents, l.credit_cents,
           CASE WHEN e.date >= ?3 THEN e.memo END,
           CASE WHEN e.date >= ?3 THEN l.description END,
           CASE WHEN e.date >= ?3 THEN e.source END
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    WHERE l.account_id = ?1 AND e.date >= ?2 AND e.date <= ?4)"));

  struct RangeLine {
    std::int64_t line_id;
    LedgerLine line;
  };
  std::vector<LedgerAccount> out;
  std::vector<RangeLine> in_range;
  for (auto& account : accounts) {
    LedgerAccount ledger{account.id, std::move(account.number), std::move(account.name), std::move(account.type)};
    const std::string_view opening_from =
        ledger::is_income_type(ledger.type) ? std::string_view(year_start) : books_start;

    BEX_TRY(lines_stmt.reset());
    BEX_TRY(lines_stmt.bind_all(ledger.account_id, opening_from, from, to));
    money::Sum opening;
    in_range.clear();
    for (;;) {
      BEX_ASSIGN(bool row, step_row(lines_stmt));
      if (!row) break;
      std::string date = lines_stmt.text(1);
      std::int64_t debit = lines_stmt.int64(3), credit = lines_stmt.int64(4);
      if (date < from) {
        opening += debit;
        opening -= credit;
        continue;
      }
      in_range.push_back({lines_stmt.int64(2),
                          {lines_stmt.int64(0), std::move(date), lines_stmt.text(5), lines_stmt.text(6),
                           lines_stmt.text(7), debit, credit}});
    }
    BEX_ASSIGN(ledger.opening_cents, opening.value());
    std::sort(in_range.begin(), in_range.end(), [](const RangeLine& a, const RangeLine& b) {
      return std::tie(a.line.date, a.line.entry_id, a.line_id) < std::tie(b.line.date, b.line.entry_id, b.line_id);
    });

    std::int64_t running = ledger.opening_cents;
    ledger.lines.reserve(in_range.size());
    for (auto& [line_id, line] : in_range) {
      BEX_ASSIGN(running, money::add(running, line.debit_cents));
      BEX_ASSIGN(running, money::sub(running, line.credit_cents));
      line.balance_cents = running;
      ledger.lines.push_back(std::move(line));
    }
    ledger.closing_cents = running;
    if (account_id || ledger.opening_cents != 0 || !ledger.lines.empty()) out.push_back(std::move(ledger));
  }
  return out;
}

Json to_json(const LedgerAccount& account) {
  Json lines = Json::array();
  for (const auto& line : account.lines)
    lines.push_back(Json{{"entryId", line.entry_id},
                         {"date", line.date},
                         {"memo", line.memo},
                         {"description", line.description},
                         {"source", line.source},
                         {"debitCents", line.debit_cents},
                         {"creditCents", line.credit_cents},
                         {"balanceCents", line.balance_cents}});
  return Json{{"accountId", account.account_id},
              {"number", account.number},
              {"name", account.name},
              {"type", account.type},
              {"openingCents", account.opening_cents},
              {"lines", std::move(lines)},
              {"closingCents", account.closing_cents}};
}

Json to_json(const std::vector<LedgerAccount>& accounts) {
  Json out = Json::array();
  for (const auto& account : accounts) out.push_back(to_json(account));
  return out;
}

}  // namespace reports
