#pragma once
// The rules every journal entry meets before it reaches the books.
#include "db/sqlite.hpp"
#include "ledger/entries.hpp"

namespace ledger {

// Checks in a fixed order and returns the first failure; writes nothing.
Status validate_entry(db::Connection& conn, const NewJournalEntry& entry);

}  // namespace ledger
