#include "ledger/posting.hpp"

#include <string>

#include "ledger/unlocked.hpp"
#include "ledger/validation.hpp"
#include "text/unicode.hpp"

namespace ledger {

Status require_transaction(db::Connection& conn, std::string_view operation) {
  if (conn.in_transaction()) return {};
  return fail(Error::database(std::string(operation) + " must run inside a transaction."));
}

Status insert_lines(db::Connection& conn, std::int64_t entry_id, const std::vector<NewJournalLine>& lines) {
  BEX_ASSIGN(auto insert, conn.prepare("INSERT INTO journal_lines (entry_id, account_id, description, debit_cents, "
                                       "credit_cents) VALUES (?1, ?2, ?3, ?4, ?5)"));
  for (const auto& line : lines) {
    BEX_TRY(insert.reset());
    BEX_TRY(insert.bind_all(entry_id, line.account_id, text::trim_white_space(line.description), line.debit_cents,
                            line.credit_cents));
    BEX_TRY(insert.run());
  }
  return {};
}

Result<std::int64_t> insert_journal_entry(db::Connection& conn, const NewJournalEntry& entry, std::string_view source,
                                          std::optional<std::int64_t> source_id) {
  BEX_TRY(require_transaction(conn, "Posting a journal entry"));
  BEX_TRY(validate_entry(conn, entry));
  BEX_TRY(check_unlocked(conn, entry.date));
  BEX_TRY(conn.execute("INSERT INTO journal_entries (date, memo, source, source_id) VALUES (?1, ?2, ?3, ?4)",
                       entry.date, text::trim_white_space(entry.memo), source, source_id));
  std::int64_t entry_id = conn.last_insert_rowid();
  BEX_TRY(insert_lines(conn, entry_id, entry.lines));
  return entry_id;
}

}  // namespace ledger
