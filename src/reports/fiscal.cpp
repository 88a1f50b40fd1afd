#include "reports/fiscal.hpp"

#include <cstdio>

#include "db/connection.hpp"
#include "reports/checked.hpp"

namespace reports {

Json to_json(const ReportLine& line) {
  return Json{
      {"accountId", line.account_id}, {"number", line.number}, {"name", line.name}, {"amountCents", line.amount_cents}};
}

Json to_json(const ReportSection& section) {
  Json lines = Json::array();
  for (const auto& line : section.lines) lines.push_back(to_json(line));
  return Json{{"lines", std::move(lines)}, {"totalCents", section.total_cents}};
}

namespace {

int digits_value(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::string fiscal_year_start(std::string_view date, std::uint32_t start_month) {
  int year = digits_value(date.substr(0, 4));
  auto month = static_cast<std::uint32_t>(digits_value(date.substr(5, 2)));
  if (month < start_month) --year;
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-01", year, start_month);
  return out;
}

Result<std::uint32_t> fiscal_year_start_month(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT fiscal_year_start_month FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, step_row(stmt));
  if (!row) return 1u;
  return static_cast<std::uint32_t>(stmt.int64(0));
}

Result<std::string> day_before(db::Connection& conn, std::string_view date) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT date(?1, '-1 day')", date));
  BEX_ASSIGN(bool row, step_row(stmt));
  if (!row || stmt.is_null(0)) return fail(Error::database("Query returned no rows"));
  return stmt.text(0);
}

Result<ReportSection> section(db::Connection& conn, std::string_view type, std::int64_t sign, std::string_view from,
                              std::string_view to) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT a.id, a.number, a.name, t.net
    FROM (SELECT l.account_id, SUM(l.debit_cents - l.credit_cents) AS net
          FROM journal_lines l
          JOIN journal_entries e ON e.id = l.entry_id
          JOIN accounts la ON la.id = l.account_id
          WHERE la.type = ?1 AND e.date BETWEEN ?2 AND ?3
          GROUP BY l.account_id) t
    JOIN accounts a ON a.id = t.account_id
    WHERE t.net <> 0
    ORDER BY a.number)",
                                   type, from, to));
  ReportSection out;
  money::Sum total;
  BEX_ASSIGN(out.lines, collect_rows(stmt, [&](db::Statement& row) -> Result<ReportLine> {
               BEX_ASSIGN(auto amount, money::mul(sign, row.int64(3)));
               return ReportLine{row.int64(0), row.text(1), row.text(2), amount};
             }));
  for (const auto& line : out.lines) total += line.amount_cents;
  BEX_ASSIGN(out.total_cents, total.value());
  return out;
}

Result<std::int64_t> earnings(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT COALESCE(SUM(l.credit_cents - l.debit_cents), 0)
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    JOIN accounts a ON a.id = l.account_id
    WHERE a.type IN ('revenue', 'cost_of_sales', 'expense') AND e.date BETWEEN ?1 AND ?2)",
                                   from, to));
  BEX_ASSIGN(bool row, step_row(stmt));
  if (!row) return 0;
  return stmt.int64(0);
}

Result<std::vector<AccountTotal>> account_totals(db::Connection& conn, std::string_view from, std::string_view to,
                                                 std::string_view split) {
  // Grouping by the line's account before joining the accounts keeps the scan in date order.
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT a.id, a.number, a.name, a.type, a.gifi_code, t.net, t.before_split
    FROM (SELECT l.account_id,
                 SUM(l.debit_cents - l.credit_cents) AS net,
                 SUM(CASE WHEN e.date < ?3 THEN l.debit_cents - l.credit_cents ELSE 0 END) AS before_split
          FROM journal_lines l
          JOIN journal_entries e ON e.id = l.entry_id
          WHERE e.date BETWEEN ?1 AND ?2
          GROUP BY l.account_id) t
    JOIN accounts a ON a.id = t.account_id
    ORDER BY a.number)",
                                   from, to, split));
  return collect_rows(stmt, [](db::Statement& row) {
    return AccountTotal{row.int64(0),         row.text(1),  row.text(2), row.text(3),
                        row.optional_text(4), row.int64(5), row.int64(6)};
  });
}

std::int64_t block_sign(std::string_view type) {
  return (type == "liability" || type == "equity" || type == "revenue") ? -1 : 1;
}

Status require_range(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_ASSIGN(bool from_valid, db::is_valid_date(conn, from));
  if (!from_valid) return invalid("Enter valid dates (YYYY-MM-DD).");
  BEX_ASSIGN(bool to_valid, db::is_valid_date(conn, to));
  if (!to_valid) return invalid("Enter valid dates (YYYY-MM-DD).");
  if (from > to) return invalid("The start date must be on or before the end date.");
  return {};
}

}  // namespace reports
