#include "accountant/copy_info.hpp"

#include "db/sources.hpp"

namespace accountant {

Json to_json(const CopyInfo& info) {
  Json out = Json::object();
  out["madeAt"] = info.made_at;
  out["ownEntries"] = info.own_entries;
  out["unsentEntries"] = info.unsent_entries;
  return out;
}

Result<std::optional<CopyInfo>> copy_info(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT copy_id, copy_made_at, coalesce(copy_base_entry_id, 0) "
                                     "FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  if (!row || stmt.is_null(0)) return std::optional<CopyInfo>();
  CopyInfo info;
  info.made_at = stmt.text(1);
  std::int64_t base_entry = stmt.int64(2);
  // The accountant's own entries: manual entries made after the copy that no manual void reverses.
  BEX_ASSIGN(auto counts, conn.query(
                              "SELECT count(*), coalesce(sum(NOT EXISTS (SELECT 1 FROM accountant_sent s "
                              "WHERE s.journal_entry_id = e.id)), 0) "
                              "FROM journal_entries e WHERE e.source = " + source::sql(source::manual) +
                                  " AND e.id > ?1 AND NOT EXISTS (SELECT 1 FROM journal_entries v "
                                  "WHERE v.source = " + source::sql(source::manual_void) + " AND v.source_id = e.id)",
                              base_entry));
  BEX_ASSIGN(bool counted, counts.step());
  if (!counted) return fail(db::Connection::no_rows());
  info.own_entries = counts.int64(0);
  info.unsent_entries = counts.int64(1);
  return std::optional<CopyInfo>(std::move(info));
}

}  // namespace accountant
