#pragma once
// Voiding a posted entry by a reversing entry, and rewriting a posted entry in place.
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/sqlite.hpp"
#include "ledger/entries.hpp"

namespace ledger {

// Posts the mirror of an entry: same date, memo "Void: " + memo, each line's sides swapped.
// Whether the entry may be voided (not already voided, ...) is the caller's to check first.
// Runs inside the caller's transaction.
Result<std::int64_t> insert_reversal(db::Connection& conn, std::int64_t entry_id, std::string_view reversal_source,
                                     std::optional<std::int64_t> source_id);

// Replaces the date, memo and lines of a posted entry, keeping its id, source and stamp.
// The caller first checks that the entry exists and none of its lines is reconciled.
// Runs inside the caller's transaction.
Status replace_entry_in(db::Connection& conn, std::int64_t entry_id, const NewJournalEntry& entry);

}  // namespace ledger
