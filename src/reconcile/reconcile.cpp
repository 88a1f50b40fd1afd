/*
 * Runs an account's reconciliation from draft to finished and back, keeping its state in the
 * reconciliations rows and in the reconciliation_id of journal lines. A draft is started from the
 * last finished balance, lines are ticked or adjustments posted against it, and it can be finished
 * once the difference is zero. The editing functions first load the row through draft(), which
 * turns away finished ones. Figures are worked out from the ledger on each read, with sign_of
 * turning debits less credits into the statement's convention. An account has one draft at a time
 * and its finished statement dates only move forward; start, check_statement and undo together
 * keep it so.
 */
#include "reconcile/reconcile.hpp"

#include <limits>

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/format.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "text/unicode.hpp"

namespace reconcile {
namespace {

// A null ?1 lists every account that qualifies, an id narrows the list to that one. The date and
// balance subqueries must keep the same filter and order, or they could come from different
// statements. Liabilities marked as system accounts are left out.
constexpr std::string_view reconcilable_accounts_sql =
    "SELECT a.id, a.number, a.name, a.type, "
    "  (SELECT r.statement_date FROM reconciliations r WHERE r.account_id = a.id AND r.status = 'finished' "
    "   ORDER BY r.statement_date DESC, r.id DESC LIMIT 1), "
    "  (SELECT r.statement_balance_cents FROM reconciliations r WHERE r.account_id = a.id AND r.status = 'finished' "
    "   ORDER BY r.statement_date DESC, r.id DESC LIMIT 1), "
    "  (SELECT r.id FROM reconciliations r WHERE r.account_id = a.id AND r.status = 'draft') "
    "FROM accounts a "
    "WHERE a.is_active = 1 AND (a.type = 'asset' OR (a.type = 'liability' AND a.is_system = 0)) "
    "  AND (?1 IS NULL OR a.id = ?1) "
    "ORDER BY a.number";

// The last column is is_latest: finished, with no finished statement of a later date on the same
// account. A draft is never the latest.
constexpr std::string_view reconciliation_sql =
    "SELECT r.id, r.account_id, a.number, a.name, a.type, r.statement_date, r.statement_balance_cents, "
    "  r.opening_balance_cents, r.status, r.finished_at, "
    "  r.status = 'finished' AND NOT EXISTS (SELECT 1 FROM reconciliations o WHERE o.account_id = r.account_id "
    "    AND o.status = 'finished' AND o.statement_date > r.statement_date) "
    "FROM reconciliations r JOIN accounts a ON a.id = r.account_id WHERE r.id = ?1";

// Ends at WHERE because lines() appends a filter and then line_order. The last column is true for
// a tick by any reconciliation, not just the one being shown.
constexpr std::string_view line_sql =
    "SELECT l.id, e.id, e.date, e.memo, l.description, l.debit_cents - l.credit_cents, "
    "  l.reconciliation_id IS NOT NULL "
    "FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id WHERE ";

// The ids break ties, so entries of the same date keep a steady order between reads.
constexpr std::string_view line_order = " ORDER BY e.date, e.id, l.id";

// Reads by position, so it must follow the column order of reconcilable_accounts_sql. The last
// three are null for an account with no finished statement or no draft.
ReconcilableAccount account_from_row(const db::Statement& stmt) {
  return ReconcilableAccount{stmt.int64(0),         stmt.text(1),           stmt.text(2),          stmt.text(3),
                             stmt.optional_text(4), stmt.optional_int64(5), stmt.optional_int64(6)};
}

Result<std::vector<ReconcilableAccount>> reconcilable(db::Connection& conn, std::optional<std::int64_t> only) {
  BEX_ASSIGN(auto stmt, conn.query(reconcilable_accounts_sql, only));
  return stmt.collect(account_from_row);
}

// A credit card purchase of 5000 cents is a credit, so debit less credit is -5000, and the factor
// -1 makes it +5000, as the card's statement shows it.
std::int64_t sign_of(const Reconciliation& r) { return r.account_type == "asset" ? 1 : -1; }

// The one reader of lines: the line query with a filter, its amounts in the statement's convention.
template <class... Params>
Result<std::vector<Line>> lines(db::Connection& conn, std::int64_t s, std::string_view filter,
                                const Params&... params) {
  // The filter becomes part of the SQL text, so values belong in params, which fill ?1, ?2 and so
  // on in order.
  BEX_ASSIGN(auto stmt, conn.query(std::string(line_sql) + std::string(filter) + std::string(line_order), params...));
  return stmt.collect([&](db::Statement& row) {
    // debit - credit of non-negative amounts never overflows, nor does its negation.
    return Line{row.int64(0), row.int64(1), row.text(2), row.text(3), row.text(4), row.int64(5) * s, row.boolean(6)};
  });
}

// Sums every line of the account up to the statement date, ticked or not, so it can differ from
// the statement balance even when the reconciliation's difference is zero.
Result<std::int64_t> book_balance(db::Connection& conn, const Reconciliation& r) {
  BEX_ASSIGN(
      auto stmt,
      conn.query(
          "SELECT l.debit_cents - l.credit_cents FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id "
          "WHERE l.account_id = ?1 AND e.date <= ?2",
          r.account_id, r.statement_date));
  money::Sum total;
  BEX_TRY(stmt.each([&](db::Statement& row) { return total.add(row.int64(0) * sign_of(r)); }));
  return total.total();
}

// Any draft of the account, active or not.
Result<std::optional<std::int64_t>> draft_of(db::Connection& conn, std::int64_t account_id) {
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT id FROM reconciliations WHERE account_id = ?1 AND status = 'draft'", account_id));
  BEX_ASSIGN(bool found, stmt.step());
  // Having no draft is an ordinary answer, not an error.
  if (!found) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(stmt.int64(0));
}

}  // namespace

Result<std::vector<ReconcilableAccount>> accounts(db::Connection& conn) { return reconcilable(conn, std::nullopt); }

Result<Reconciliation> get_reconciliation(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto stmt, conn.query(reconciliation_sql, id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Reconciliation not found.");
  return Reconciliation{stmt.int64(0), stmt.int64(1),         stmt.text(2),    stmt.text(3),
                        stmt.text(4),  stmt.text(5),          stmt.int64(6),   stmt.int64(7),
                        stmt.text(8),  stmt.optional_text(9), stmt.boolean(10)};
}

// Collects the ids first, then loads each one through get_reconciliation so that is_latest is
// worked out in one place.
Result<std::vector<Reconciliation>> history(db::Connection& conn, std::int64_t account_id) {
  std::vector<std::int64_t> ids;
  {
    // The inner block ends this statement before the loop below runs further queries on the
    // connection.
    BEX_ASSIGN(auto stmt, conn.query("SELECT id FROM reconciliations WHERE account_id = ?1 AND status = 'finished' "
                                     "ORDER BY statement_date DESC, id DESC",
                                     account_id));
    BEX_ASSIGN(ids, stmt.collect([](db::Statement& row) { return row.int64(0); }));
  }
  std::vector<Reconciliation> out;
  for (auto id : ids) {
    BEX_ASSIGN(auto r, get_reconciliation(conn, id));
    out.push_back(std::move(r));
  }
  return out;
}

// The gate for changes: update_statement, set_cleared, add_adjustment, finish and delete_draft all
// pass through it, so a finished reconciliation stays as it is until undo reopens it.
Result<Reconciliation> draft(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto r, get_reconciliation(conn, id));
  if (r.status != "draft") return invalid("This reconciliation is finished. Undo it to make changes.");
  return r;
}

// Only finished statements are compared, so a draft's own date doesn't block its update.
Status check_statement(db::Connection& conn, std::int64_t account_id, const std::string& statement_date) {
  BEX_ASSIGN(bool valid, db::is_valid_date(conn, statement_date));
  if (!valid) return invalid("Enter the statement's closing date.");
  BEX_ASSIGN(
      auto latest,
      conn.query_optional_text(
          "SELECT MAX(statement_date) FROM reconciliations WHERE account_id = ?1 AND status = 'finished'", account_id));
  // Year-first dates sort as text in date order. After a statement of 2025-01-31 the same date is
  // refused and 2025-02-01 passes. With no finished statement MAX gives null, and any valid date
  // will do.
  if (latest && statement_date <= *latest)
    return invalid("This account is already reconciled to " + *latest + ". Choose a later statement.");
  return {};
}

Result<std::int64_t> start(db::Connection& conn, std::int64_t account_id, const StatementInput& statement) {
  BEX_ASSIGN(auto found, reconcilable(conn, account_id));
  // An unknown id, an inactive account and one of the wrong type all come back as an empty list.
  if (found.empty()) return invalid("Choose a bank, cash or credit card account.");
  const auto& account = found.front();
  if (account.draft_id)
    return invalid("This account is already being reconciled. Continue that one, or delete it first.");
  BEX_TRY(check_statement(conn, account_id, statement.statement_date));
  // The opening balance is copied from the last finished statement, or is 0 for a first one, and
  // update_statement leaves it alone.
  BEX_TRY(conn.execute(
      "INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, opening_balance_cents, "
      "status) VALUES (?1, ?2, ?3, ?4, 'draft')",
      account_id, statement.statement_date, statement.statement_balance_cents, account.last_balance_cents.value_or(0)));
  // Must directly follow the insert, as another insert on this connection would replace the id.
  return conn.last_insert_rowid();
}

// Loads the reconciliation with its lines and works out the totals afresh; finish relies on the
// same difference that is shown here.
Result<Detail> get(db::Connection& conn, std::int64_t id) {
  Detail d;
  BEX_ASSIGN(d.reconciliation, get_reconciliation(conn, id));
  const auto& r = d.reconciliation;
  std::int64_t s = sign_of(r);
  if (r.status == "draft") {
    // A draft offers the account's unticked lines up to its date, plus whatever it has ticked
    // already. The second part has no date limit, so a ticked line stays in view and in the sum if
    // the statement date is later moved before it.
    BEX_ASSIGN(d.lines, lines(conn, s,
                              "(l.account_id = ?1 AND l.reconciliation_id IS NULL AND e.date <= ?2) "
                              "OR l.reconciliation_id = ?3",
                              r.account_id, r.statement_date, r.id));
  } else {
    // A finished one lists just the lines it ticked, so entries posted later don't join it.
    BEX_ASSIGN(d.lines, lines(conn, s, "l.reconciliation_id = ?1", r.id));
    // What was not yet on a statement at this one's date, whatever has been ticked since.
    BEX_ASSIGN(d.outstanding,
               lines(conn, s,
                     "l.account_id = ?1 AND e.date <= ?2 AND (l.reconciliation_id IS NULL OR l.reconciliation_id IN "
                     "(SELECT o.id FROM reconciliations o WHERE o.account_id = ?1 "
                     "AND (o.status = 'draft' OR o.statement_date > ?2)))",
                     r.account_id, r.statement_date));
    // A line ticked by a later statement is read as cleared, though it was still open at this
    // statement's date.
    for (auto& line : d.outstanding) line.cleared = false;
  }
  for (const auto& line : d.lines)
    if (line.cleared) {
      BEX_ASSIGN(d.cleared_cents, money::add(d.cleared_cents, line.amount_cents));
    }
  // With an opening balance of 100000, cleared lines of -2500 and a statement balance of 98000,
  // reached is 97500 and the difference is 500. The checked arithmetic returns an error on
  // overflow.
  BEX_ASSIGN(std::int64_t reached, money::add(r.opening_balance_cents, d.cleared_cents));
  BEX_ASSIGN(d.difference_cents, money::sub(r.statement_balance_cents, reached));
  BEX_ASSIGN(d.book_balance_cents, book_balance(conn, r));
  return d;
}

// Changes only the date and closing balance. Existing ticks remain, so the difference may move.
Status update_statement(db::Connection& conn, std::int64_t id, const StatementInput& statement) {
  BEX_ASSIGN(auto r, draft(conn, id));
  BEX_TRY(check_statement(conn, r.account_id, statement.statement_date));
  BEX_TRY(conn.execute("UPDATE reconciliations SET statement_date = ?2, statement_balance_cents = ?3 WHERE id = ?1", id,
                       statement.statement_date, statement.statement_balance_cents));
  return {};
}

Status set_cleared(db::Connection& conn, std::int64_t id, const std::vector<std::int64_t>& line_ids, bool cleared) {
  BEX_ASSIGN(auto r, draft(conn, id));
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    // A tick takes only a free line of this account, and an untick releases only a line held by
    // this draft, so neither can disturb another reconciliation's ticks.
    BEX_ASSIGN(
        auto tick,
        c.prepare(cleared
                      ? "UPDATE journal_lines SET reconciliation_id = ?2 "
                        "WHERE id = ?1 AND account_id = ?3 AND reconciliation_id IS NULL"
                      : "UPDATE journal_lines SET reconciliation_id = NULL WHERE id = ?1 AND reconciliation_id = ?2"));
    for (std::int64_t line_id : line_ids) {
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      BEX_TRY(tick.reset());
      BEX_TRY(tick.bind(1, line_id));
      BEX_TRY(tick.bind(2, r.id));
      // The untick statement has no third parameter to bind.
      if (cleared) BEX_TRY(tick.bind(3, r.account_id));
      BEX_TRY(tick.run());
      // No changed row means the line didn't qualify, and the error undoes the whole batch. An id
      // listed twice fails too, since its second pass finds the line already changed. An empty
      // list succeeds.
      if (c.changes() == 0) return invalid("An entry couldn't be changed. Reopen the reconciliation and try again.");
    }
    return {};
  });
}

Result<std::int64_t> add_adjustment(db::Connection& conn, std::int64_t id, const AdjustmentInput& input) {
  BEX_ASSIGN(auto r, draft(conn, id));
  std::int64_t a = input.amount_cents;
  if (a == 0) return invalid("Enter the amount.");
  // The tick below finds its line by account, so with the same account on both sides it would mark
  // both lines, which cancel out.
  if (input.account_id == r.account_id) return invalid("Choose the account for the other side, such as Bank Charges.");
  // Neither side can carry an amount whose negation leaves the 64-bit range.
  if (a == std::numeric_limits<std::int64_t>::min()) return invalid("Amounts are too large.");
  // Turns the statement's sign back into debit less credit. On a bank account -1500 stays -1500
  // and credits the account; on a credit card a charge of +1500 becomes -1500 and credits the
  // card.
  std::int64_t signed_amount = a * sign_of(r);
  std::string memo = text::trim_white_space(input.memo);
  if (memo.empty()) memo = signed_amount > 0 ? "Interest" : "Bank charges";
  // One of up and down is zero and the other is the positive amount. The two lines carry them
  // swapped, so the entry balances.
  std::int64_t up = signed_amount > 0 ? signed_amount : 0;
  std::int64_t down = signed_amount < 0 ? -signed_amount : 0;
  ledger::NewJournalEntry entry{
      input.date,
      memo,
      {ledger::NewJournalLine{r.account_id, memo, up, down}, ledger::NewJournalLine{input.account_id, memo, down, up}}};
  // The entry and its tick are saved together, so a failed tick leaves no stray adjustment in the
  // ledger.
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(std::int64_t entry_id, ledger::insert_journal_entry(c, entry, source::reconciliation, r.id));
    BEX_TRY(c.execute("UPDATE journal_lines SET reconciliation_id = ?1 WHERE entry_id = ?2 AND account_id = ?3", r.id,
                      entry_id, r.account_id));
    return entry_id;
  });
}

Status finish(db::Connection& conn, std::int64_t id) {
  BEX_TRY(draft(conn, id));
  BEX_ASSIGN(auto d, get(conn, id));
  // The difference is recomputed from the current ledger, so edits made since the last display
  // count. A positive one means the statement shows more than the opening balance and ticked lines
  // reach.
  if (d.difference_cents != 0)
    return invalid("It's out by " + ledger::format_cents(d.difference_cents) +
                   ". Tick the entries on the statement until the difference is zero.");
  BEX_TRY(
      conn.execute("UPDATE reconciliations SET status = 'finished', finished_at = datetime('now') WHERE id = ?1", id));
  return {};
}

// Only the status and finish time change. The journal lines keep their reconciliation_id, so the
// reopened draft has its ticks.
Status undo(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto r, get_reconciliation(conn, id));
  if (r.status != "finished" || !r.is_latest) return invalid("Only the most recent reconciliation can be undone.");
  // Looked up directly rather than through the reconcilable accounts, so the draft of an
  // account made inactive since is found too.
  BEX_ASSIGN(auto other_draft, draft_of(conn, r.account_id));
  // Reopening would give the account two drafts, and the one in progress took its opening balance
  // from this statement.
  if (other_draft) return invalid("Delete the reconciliation in progress for this account first.");
  BEX_TRY(conn.execute("UPDATE reconciliations SET status = 'draft', finished_at = NULL WHERE id = ?1", id));
  return {};
}

Status delete_draft(db::Connection& conn, std::int64_t id) {
  BEX_TRY(draft(conn, id));
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    // The lines are released before the row goes, in one transaction, so none is left pointing at
    // a deleted reconciliation.
    BEX_TRY(c.execute("UPDATE journal_lines SET reconciliation_id = NULL WHERE reconciliation_id = ?1", id));
    BEX_TRY(c.execute("DELETE FROM reconciliations WHERE id = ?1", id));
    return {};
  });
}

// The joins drop unticked lines, so no row means no tick. The status isn't checked: a tick from a
// draft counts as much as one from a finished reconciliation.
Result<std::optional<std::string>> ticked_label(db::Connection& conn, std::int64_t entry_id) {
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT a.number, a.name, r.statement_date FROM journal_lines l "
                        "JOIN reconciliations r ON r.id = l.reconciliation_id JOIN accounts a ON a.id = r.account_id "
                        "WHERE l.entry_id = ?1 ORDER BY l.id LIMIT 1",
                        entry_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return std::optional<std::string>();
  return std::optional<std::string>(stmt.text(0) + " · " + stmt.text(1) + " (statement dated " + stmt.text(2) + ")");
}

// Goes through ticked_label so that both give the same answer on what counts as ticked.
Result<bool> entry_is_ticked(db::Connection& conn, std::int64_t entry_id) {
  BEX_ASSIGN(auto label, ticked_label(conn, entry_id));
  return label.has_value();
}

}  // namespace reconcile
