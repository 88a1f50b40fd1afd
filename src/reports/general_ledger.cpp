#include "reports/general_ledger.hpp"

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
  std::vector<AccountRow> out;
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) break;
    out.push_back({stmt.int64(0), stmt.text(1), stmt.text(2), stmt.text(3)});
  }
  return out;
}

}  // namespace

Result<std::vector<LedgerAccount>> general_ledger(db::Connection& conn, std::string_view from, std::string_view to,
                                                  std::optional<std::int64_t> account_id) {
  BEX_TRY(require_range(conn, from, to));
  BEX_ASSIGN(auto month, fiscal_year_start_month(conn));
  const std::string year_start = fiscal_year_start(from, month);
  BEX_ASSIGN(auto accounts, read_accounts(conn, account_id));

  BEX_ASSIGN(auto opening_stmt, conn.prepare(R"(
    SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0)
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    WHERE l.account_id = ?1 AND e.date >= ?2 AND e.date < ?3)"));
  BEX_ASSIGN(auto lines_stmt, conn.prepare(R"(
    SELECT e.id, e.date, e.memo, l.description, e.source, l.debit_cents, l.credit_cents
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    WHERE l.account_id = ?1 AND e.date BETWEEN ?2 AND ?3
    ORDER BY e.date, e.id, l.id)"));

  std::vector<LedgerAccount> out;
  for (auto& account : accounts) {
    LedgerAccount ledger{account.id, std::move(account.number), std::move(account.name), std::move(account.type)};
    const std::string_view opening_from = is_income_type(ledger.type) ? std::string_view(year_start) : books_start;

    BEX_TRY(opening_stmt.reset());
    BEX_TRY(opening_stmt.bind_all(ledger.account_id, opening_from, from));
    BEX_ASSIGN(bool opening_row, opening_stmt.step());
    ledger.opening_cents = opening_row ? opening_stmt.int64(0) : 0;

    BEX_TRY(lines_stmt.reset());
    BEX_TRY(lines_stmt.bind_all(ledger.account_id, from, to));
    std::int64_t running = ledger.opening_cents;
    for (;;) {
      BEX_ASSIGN(bool row, lines_stmt.step());
      if (!row) break;
      LedgerLine line{lines_stmt.int64(0), lines_stmt.text(1), lines_stmt.text(2), lines_stmt.text(3),
                      lines_stmt.text(4),  lines_stmt.int64(5), lines_stmt.int64(6)};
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
  return Json{{"accountId", account.account_id}, {"number", account.number},     {"name", account.name},
              {"type", account.type},            {"openingCents", account.opening_cents}, {"lines", std::move(lines)},
              {"closingCents", account.closing_cents}};
}

Json to_json(const std::vector<LedgerAccount>& accounts) {
  Json out = Json::array();
  for (const auto& account : accounts) out.push_back(to_json(account));
  return out;
}

}  // namespace reports
