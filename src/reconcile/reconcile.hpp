#pragma once
// Reconciling a bank, cash or credit-card account against its statement. A tick is the
// journal line's reconciliation_id, so a line is ticked by at most one reconciliation.
// Every figure is in the statement's convention: s = +1 for an asset account, -1 otherwise,
// and a line counts (debit - credit) × s.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace reconcile {

struct ReconcilableAccount {
  std::int64_t account_id = 0;
  std::string number;
  std::string name;
  std::string type;
  std::optional<std::string> last_statement_date;
  std::optional<std::int64_t> last_balance_cents;
  std::optional<std::int64_t> draft_id;
};

struct Reconciliation {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::string account_number;
  std::string account_name;
  std::string account_type;
  std::string statement_date;
  std::int64_t statement_balance_cents = 0;
  std::int64_t opening_balance_cents = 0;
  std::string status;
  std::optional<std::string> finished_at;
  bool is_latest = false;
};

struct Line {
  std::int64_t line_id = 0;
  std::int64_t entry_id = 0;
  std::string date;
  std::string memo;
  std::string description;
  std::int64_t amount_cents = 0;
  bool cleared = false;
};

struct Detail {
  Reconciliation reconciliation;
  std::vector<Line> lines;
  std::vector<Line> outstanding;
  std::int64_t cleared_cents = 0;
  std::int64_t difference_cents = 0;
  std::int64_t book_balance_cents = 0;
};

struct StatementInput {
  std::string statement_date;
  std::int64_t statement_balance_cents = 0;
};

struct AdjustmentInput {
  std::string date;
  std::int64_t account_id = 0;    // the other side, such as Bank Charges
  std::int64_t amount_cents = 0;  // positive raises the statement balance
  std::string memo;
};

Result<std::vector<ReconcilableAccount>> accounts(db::Connection& conn);
// The account's finished reconciliations, latest statement first.
Result<std::vector<Reconciliation>> history(db::Connection& conn, std::int64_t account_id);
Result<std::int64_t> start(db::Connection& conn, std::int64_t account_id, const StatementInput& statement);
Result<Reconciliation> get_reconciliation(db::Connection& conn, std::int64_t id);
// The reconciliation, only while it is a draft.
Result<Reconciliation> draft(db::Connection& conn, std::int64_t id);
Result<Detail> get(db::Connection& conn, std::int64_t id);
Status check_statement(db::Connection& conn, std::int64_t account_id, const std::string& statement_date);
Status update_statement(db::Connection& conn, std::int64_t id, const StatementInput& statement);
// Ticks or unticks a batch of lines, all or nothing.
Status set_cleared(db::Connection& conn, std::int64_t id, const std::vector<std::int64_t>& line_ids, bool cleared);
// Posts a fee, charge or interest and ticks its line on the reconciled account.
Result<std::int64_t> add_adjustment(db::Connection& conn, std::int64_t id, const AdjustmentInput& input);
Status finish(db::Connection& conn, std::int64_t id);
// Reopens the account's latest finished reconciliation, ticks and all.
Status undo(db::Connection& conn, std::int64_t id);
Status delete_draft(db::Connection& conn, std::int64_t id);

// For writers that must not rewrite a ticked entry (the rewrite would drop the tick): the
// label of the reconciliation that ticked the entry's first ticked line
// ("1010 · Chequing Account (statement dated 2025-01-31)"), or none when no line is ticked.
Result<std::optional<std::string>> ticked_label(db::Connection& conn, std::int64_t entry_id);
Result<bool> entry_is_ticked(db::Connection& conn, std::int64_t entry_id);

}  // namespace reconcile
