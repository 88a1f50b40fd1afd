#include "gst_hst/periods.hpp"

#include <array>

#include "db/connection.hpp"
#include "money.hpp"
#include "reports/checked.hpp"
#include "reports/fiscal.hpp"

namespace gst_hst {
namespace {

struct Layout {
  std::string_view word;
  int months_per_period;
  int periods_per_year;
  std::string_view due_modifier;
};

constexpr std::array<Layout, 3> layouts = {{
    {"monthly", 1, 12, "+1 months"},
    {"quarterly", 3, 4, "+1 months"},
    {"annual", 12, 1, "+3 months"},
}};

const Layout* layout_of(std::string_view word) {
  for (const auto& layout : layouts)
    if (layout.word == word) return &layout;
  return nullptr;
}

std::string months_modifier(int months) { return "+" + std::to_string(months) + " months"; }

std::string status_of(const Period& period, std::string_view today) {
  if (period.filed) return "filed";
  if (today <= period.end) return "open";
  if (today > period.due_date) return "overdue";
  return "due";
}

}  // namespace

Result<std::string> frequency(db::Connection& conn) {
  BEX_ASSIGN(auto word, conn.query_optional_text("SELECT gst_hst_frequency FROM company_info WHERE id = 1"));
  // Without a company row the schema's default stands.
  return word ? *word : std::string("annual");
}

Status set_frequency(db::Connection& conn, std::string_view word) {
  if (!layout_of(word)) return invalid("Choose monthly, quarterly or annual.");
  BEX_TRY(conn.execute("UPDATE company_info SET gst_hst_frequency = ?1 WHERE id = 1", word));
  return {};
}

Result<std::string> due_date(db::Connection& conn, std::string_view period_end, std::string_view frequency) {
  const Layout* layout = layout_of(frequency);
  const std::string_view modifier = layout ? layout->due_modifier : "+1 months";
  BEX_ASSIGN(auto due, conn.query_optional_text("SELECT date(?1, '+1 day', ?2, '-1 day')", period_end, modifier));
  if (!due) return fail(db::Connection::no_rows());
  return *due;
}

Result<std::optional<FiledReturn>> filed_for(db::Connection& conn, std::string_view start) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT r.id, r.filed_date, r.sales_cents, r.collected_cents, r.itc_cents, r.instalments_cents,
           (SELECT SUM(p.amount_cents) FROM gst_hst_payments p WHERE p.return_id = r.id AND p.voided_at IS NULL)
    FROM gst_hst_returns r
    WHERE r.period_start = ?1 AND r.voided_at IS NULL)",
                                   start));
  BEX_ASSIGN(bool row, reports::step_row(stmt));
  if (!row) return std::optional<FiledReturn>();
  FiledReturn out;
  out.id = stmt.int64(0);
  out.filed_date = stmt.text(1);
  out.figures.sales_cents = stmt.int64(2);
  out.figures.collected_cents = stmt.int64(3);
  out.figures.itc_cents = stmt.int64(4);
  out.instalments_cents = stmt.int64(5);
  out.paid_cents = stmt.is_null(6) ? 0 : stmt.int64(6);
  BEX_ASSIGN(out.figures.net_cents, money::sub(out.figures.collected_cents, out.figures.itc_cents));
  BEX_ASSIGN(out.balance_cents, money::sub(out.figures.net_cents, out.instalments_cents));
  return out;
}

Result<std::vector<Period>> periods(db::Connection& conn, std::string_view date, std::string_view today) {
  BEX_TRY(db::require_date(conn, date));
  BEX_TRY(db::require_date(conn, today));
  BEX_ASSIGN(auto start_month, reports::fiscal_year_start_month(conn));
  const auto fiscal_start = reports::fiscal_year_start(date, start_month);
  BEX_ASSIGN(auto word, frequency(conn));
  const Layout* layout = layout_of(word);
  if (!layout) return fail(Error::database("Unknown GST/HST filing frequency: " + word));

  BEX_ASSIGN(auto bounds, conn.prepare("SELECT date(?1, ?2), date(?1, ?3, '-1 day')"));
  std::vector<Period> out;
  out.reserve(layout->periods_per_year);
  for (int k = 0; k < layout->periods_per_year; ++k) {
    BEX_TRY(bounds.reset());
    BEX_TRY(bounds.bind_all(fiscal_start, months_modifier(k * layout->months_per_period),
                            months_modifier((k + 1) * layout->months_per_period)));
    BEX_ASSIGN(bool row, bounds.step());
    if (!row) return fail(db::Connection::no_rows());
    Period period;
    period.start = bounds.text(0);
    period.end = bounds.text(1);
    BEX_ASSIGN(period.due_date, due_date(conn, period.end, word));
    BEX_ASSIGN(period.filed, filed_for(conn, period.start));
    period.status = status_of(period, today);
    BEX_ASSIGN(period.figures, figures(conn, period.start, period.end));
    out.push_back(std::move(period));
  }
  return out;
}

}  // namespace gst_hst
