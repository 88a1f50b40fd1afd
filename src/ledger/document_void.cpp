#include "ledger/document_void.hpp"

#include <optional>
#include <string>

#include "ledger/reversal.hpp"

namespace ledger {

Status void_document_in(db::Connection& conn, const PostedDocument& kind, std::int64_t id,
                        const std::function<Status()>& check) {
  const std::string table(kind.table);
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT voided_at IS NOT NULL, journal_entry_id FROM " + table + " WHERE id = ?1", id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid(kind.not_found);
  if (stmt.boolean(0)) return invalid(kind.already_voided);
  const auto entry_id = stmt.optional_int64(1);
  if (check) BEX_TRY(check());
  std::optional<std::int64_t> reversal_id;
  if (entry_id) {
    BEX_ASSIGN(reversal_id, insert_reversal(conn, *entry_id, kind.reversal_source, id));
  }
  BEX_TRY(conn.execute("UPDATE " + table + " SET voided_at = datetime('now'), reversal_entry_id = ?2 WHERE id = ?1", id,
                       reversal_id));
  return {};
}

}  // namespace ledger
