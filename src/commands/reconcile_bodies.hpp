#pragma once
// Bank and credit-card reconciliation.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> reconcilable_accounts(Context&, const Args&);
Result<Json> reconciliation_history(Context&, const Args&);
Result<Json> start_reconciliation(Context&, const Args&);
Result<Json> get_reconciliation(Context&, const Args&);
Result<Json> update_reconciliation_statement(Context&, const Args&);
Result<Json> set_reconciliation_cleared(Context&, const Args&);
Result<Json> add_reconciliation_adjustment(Context&, const Args&);
Result<Json> finish_reconciliation(Context&, const Args&);
Result<Json> undo_reconciliation(Context&, const Args&);
Result<Json> delete_reconciliation(Context&, const Args&);

}  // namespace commands
