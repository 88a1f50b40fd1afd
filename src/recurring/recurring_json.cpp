#include "recurring/recurring_json.hpp"

#include "ledger/ledger_json.hpp"

namespace recurring {

json_read::Read<void> read_record(const Json& value, RecurringInput& out) {
  return json_read::Fields(value, "struct RecurringInput")
      .get_or_default("memo", out.memo)
      .get("frequency", out.frequency)
      .get("startDate", out.start_date)
      .get("endDate", out.end_date)
      .get("lines", out.lines)
      .done();
}

namespace {

Json to_json(const ledger::JournalLine& line) {
  return Json{{"accountId", line.account_id},     {"accountNumber", line.account_number},
              {"accountName", line.account_name}, {"description", line.description},
              {"debitCents", line.debit_cents},   {"creditCents", line.credit_cents}};
}

}  // namespace

Json to_json(const Recurring& entry) {
  Json lines = Json::array();
  for (const auto& line : entry.lines) lines.push_back(to_json(line));
  return Json{{"id", entry.id},
              {"memo", entry.memo},
              {"frequency", entry.frequency},
              {"startDate", entry.start_date},
              {"nextDate", entry.next_date},
              {"endDate", entry.end_date ? Json(*entry.end_date) : Json(nullptr)},
              {"finished", entry.finished},
              {"amountCents", entry.amount_cents},
              {"lines", std::move(lines)}};
}

}  // namespace recurring
