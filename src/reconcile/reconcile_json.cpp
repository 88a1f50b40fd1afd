#include "reconcile/reconcile_json.hpp"
#include "json/write.hpp"

namespace reconcile {
namespace {

Json to_json(const Line& line) {
  return Json{{"lineId", line.line_id}, {"entryId", line.entry_id},        {"date", line.date},
              {"memo", line.memo},      {"description", line.description}, {"amountCents", line.amount_cents},
              {"cleared", line.cleared}};
}

Json to_json(const std::vector<Line>& lines) {
  Json out = Json::array();
  for (const auto& line : lines) out.push_back(to_json(line));
  return out;
}

}  // namespace

json_read::Read<void> read_record(const Json& value, StatementInput& out) {
  return json_read::Fields(value, "struct StatementInput")
      .get("statementDate", out.statement_date)
      .get("statementBalanceCents", out.statement_balance_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, AdjustmentInput& out) {
  return json_read::Fields(value, "struct AdjustmentInput")
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get_or_default("memo", out.memo)
      .done();
}

Json to_json(const ReconcilableAccount& a) {
  return Json{{"accountId", a.account_id},
              {"number", a.number},
              {"name", a.name},
              {"type", a.type},
              {"lastStatementDate", json_write::optional(a.last_statement_date)},
              {"lastBalanceCents", json_write::optional(a.last_balance_cents)},
              {"draftId", json_write::optional(a.draft_id)}};
}

Json to_json(const Reconciliation& r) {
  return Json{{"id", r.id},
              {"accountId", r.account_id},
              {"accountNumber", r.account_number},
              {"accountName", r.account_name},
              {"accountType", r.account_type},
              {"statementDate", r.statement_date},
              {"statementBalanceCents", r.statement_balance_cents},
              {"openingBalanceCents", r.opening_balance_cents},
              {"status", r.status},
              {"finishedAt", json_write::optional(r.finished_at)},
              {"isLatest", r.is_latest}};
}

Json to_json(const Detail& d) {
  return Json{{"reconciliation", to_json(d.reconciliation)}, {"lines", to_json(d.lines)},
              {"outstanding", to_json(d.outstanding)},       {"clearedCents", d.cleared_cents},
              {"differenceCents", d.difference_cents},       {"bookBalanceCents", d.book_balance_cents}};
}

}  // namespace reconcile
