#include "accountant/copy_info.hpp"

#include "accountant/copy_base.hpp"

namespace accountant {

Json to_json(const CopyInfo& info) {
  Json out = Json::object();
  out["madeAt"] = info.made_at;
  out["ownEntries"] = info.own_entries;
  out["unsentEntries"] = info.unsent_entries;
  return out;
}

Result<std::optional<CopyInfo>> copy_info(db::Connection& conn) {
  BEX_ASSIGN(auto base, copy_base(conn));
  if (!base) return std::optional<CopyInfo>();
  CopyInfo info;
  BEX_ASSIGN(auto made_at, conn.query_optional_text("SELECT copy_made_at FROM company_info WHERE id = 1"));
  info.made_at = made_at.value_or("");
  BEX_ASSIGN(auto counts, conn.query("SELECT count(*), count(*) FILTER (WHERE NOT EXISTS (SELECT 1 FROM "
                                     "accountant_sent s WHERE s.journal_entry_id = e.id)) " +
                                         std::string(own_entries_condition),
                                     base->base_entry_id));
  BEX_ASSIGN(bool counted, counts.step());
  if (!counted) return fail(db::Connection::no_rows());
  info.own_entries = counts.int64(0);
  info.unsent_entries = counts.int64(1);
  return std::optional<CopyInfo>(std::move(info));
}

}  // namespace accountant
