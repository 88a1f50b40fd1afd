#pragma once
// The single posting path: every journal entry enters the books through insert_journal_entry.
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "ledger/entries.hpp"

namespace ledger {

// Validates the entry, refuses a locked date, and inserts the entry and its lines with
// memo and descriptions trimmed. Runs inside the caller's transaction and opens none.
Result<std::int64_t> insert_journal_entry(db::Connection& conn, const NewJournalEntry& entry, std::string_view source,
                                          std::optional<std::int64_t> source_id);

// Inserts the lines of an entry that already has its row (the posting and rewriting paths).
Status insert_lines(db::Connection& conn, std::int64_t entry_id, const std::vector<NewJournalLine>& lines);

// A failure for a write attempted outside the transaction it needs: refusing is what keeps
// a crash from leaving an entry without its lines.
Status require_transaction(db::Connection& conn, std::string_view operation);

}  // namespace ledger
