#include "ledger/reversal.hpp"

#include "ledger/posting.hpp"
#include "ledger/unlocked.hpp"
#include "ledger/validation.hpp"
#include "text/unicode.hpp"

namespace ledger {

Result<std::int64_t> insert_reversal(db::Connection& conn, std::int64_t entry_id, std::string_view reversal_source,
                                     std::optional<std::int64_t> source_id) {
  NewJournalEntry reversal;
  {
    BEX_ASSIGN(auto head, conn.query("SELECT date, memo FROM journal_entries WHERE id = ?1", entry_id));
    BEX_ASSIGN(bool found, head.step());
    if (!found) return invalid("The journal entry to reverse is missing.");
    reversal.date = head.text(0);
    reversal.memo = "Void: " + head.text(1);
  }
  BEX_ASSIGN(auto lines, conn.query("SELECT account_id, description, debit_cents, credit_cents FROM journal_lines "
                                    "WHERE entry_id = ?1 ORDER BY id",
                                    entry_id));
  // Each line's sides swapped.
  BEX_ASSIGN(reversal.lines, lines.collect([](db::Statement& row) {
    return NewJournalLine{row.int64(0), row.text(1), row.int64(3), row.int64(2)};
  }));
  return insert_journal_entry(conn, reversal, reversal_source, source_id);
}

Status replace_entry_in(db::Connection& conn, std::int64_t entry_id, const NewJournalEntry& entry) {
  BEX_TRY(require_transaction(conn, "Rewriting a journal entry"));
  BEX_TRY(validate_entry(conn, entry));
  BEX_TRY(check_unlocked(conn, entry.date));
  // The present date too: a locked entry must never be rewritten, whatever its caller checked.
  BEX_ASSIGN(auto present, conn.query_optional_text("SELECT date FROM journal_entries WHERE id = ?1", entry_id));
  if (present) BEX_TRY(check_unlocked(conn, *present));
  BEX_TRY(conn.execute("UPDATE journal_entries SET date = ?2, memo = ?3 WHERE id = ?1", entry_id, entry.date,
                       text::trim_white_space(entry.memo)));
  BEX_TRY(conn.execute("DELETE FROM journal_lines WHERE entry_id = ?1", entry_id));
  return insert_lines(conn, entry_id, entry.lines);
}

}  // namespace ledger
