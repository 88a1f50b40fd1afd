#include "ledger/ledger_json.hpp"
#include "json/write.hpp"

namespace ledger {

json_read::Read<void> read_record(const Json& value, NewJournalLine& out) {
  return json_read::Fields(value, "struct NewJournalLine")
      .get("accountId", out.account_id)
      .get_or_default("description", out.description)
      .get_or_default("debitCents", out.debit_cents)
      .get_or_default("creditCents", out.credit_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, NewJournalEntry& out) {
  return json_read::Fields(value, "struct NewJournalEntry")
      .get("date", out.date)
      .get_or_default("memo", out.memo)
      .get("lines", out.lines)
      .done();
}

json_read::Read<void> read_record(const Json& value, NewAccount& out) {
  return json_read::Fields(value, "struct NewAccount")
      .get("number", out.number)
      .get("name", out.name)
      .get("type", out.type)
      .get("gifiCode", out.gifi_code)
      .done();
}

Json to_json(const JournalEntry& entry) {
  Json lines = Json::array();
  for (const auto& line : entry.lines)
    lines.push_back({{"accountId", line.account_id},
                     {"accountNumber", line.account_number},
                     {"accountName", line.account_name},
                     {"description", line.description},
                     {"debitCents", line.debit_cents},
                     {"creditCents", line.credit_cents}});
  return {{"id", entry.id},
          {"date", entry.date},
          {"memo", entry.memo},
          {"source", entry.source},
          {"voidedBy", json_write::optional(entry.voided_by)},
          {"reverses", json_write::optional(entry.reverses)},
          {"lines", std::move(lines)}};
}

Json to_json(const Account& account) {
  return {{"id", account.id},
          {"number", account.number},
          {"name", account.name},
          {"type", account.type},
          {"isActive", account.is_active},
          {"isSystem", account.is_system},
          {"gifiCode", json_write::optional(account.gifi_code)},
          {"t2125Line", json_write::optional(account.t2125_line)},
          {"t2125Effective", json_write::optional(account.t2125_effective)}};
}

}  // namespace ledger

namespace tax {

Json to_json(const TaxCode& code) {
  return {{"id", code.id},
          {"code", code.code},
          {"name", code.name},
          {"rateBp", code.rate_bp},
          {"isDefault", code.is_default}};
}

}  // namespace tax
