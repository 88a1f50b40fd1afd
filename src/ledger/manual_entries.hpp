#pragma once
// The general journal: entries typed by the user, read back, changed in place or voided.
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "ledger/entries.hpp"

namespace ledger {

// The posting path for callers without a transaction of their own.
Result<std::int64_t> post_journal_entry(db::Connection& conn, const NewJournalEntry& entry, std::string_view source);
Status update_journal_entry(db::Connection& conn, std::int64_t entry_id, const NewJournalEntry& entry);
// Returns the reversing entry's id.
Result<std::int64_t> void_journal_entry(db::Connection& conn, std::int64_t entry_id);

Result<JournalEntry> get_journal_entry(db::Connection& conn, std::int64_t entry_id);
// Entries dated from..to (both included, compared as text), by date then id, with their lines.
Result<std::vector<JournalEntry>> list_journal_entries(db::Connection& conn, std::string_view from,
                                                       std::string_view to);

// The entry when it may still be changed or voided; verb is "changed" or "voided".
Result<JournalEntry> changeable_manual_entry(db::Connection& conn, std::int64_t entry_id, std::string_view verb);

// One row of the entry query (id, date, memo, source, voided-by, reverses), without lines.
JournalEntry entry_row(const db::Statement& row);

}  // namespace ledger
