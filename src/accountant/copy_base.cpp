#include "accountant/copy_base.hpp"

namespace accountant {

Result<bool> is_copy(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT copy_id IS NOT NULL FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  return row && stmt.boolean(0);
}

Result<std::optional<CopyBase>> copy_base(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT copy_id, copy_base_entry_id, copy_base_account_id "
                                     "FROM company_info WHERE id = 1"));
  BEX_ASSIGN(bool row, stmt.step());
  if (!row || stmt.is_null(0)) return std::optional<CopyBase>();
  return std::optional<CopyBase>(CopyBase{stmt.text(0), stmt.int64(1), stmt.int64(2)});
}

}  // namespace accountant
