#pragma once
// Recurring journal entries: a memo and lines that repeat on a schedule. Nothing posts on
// its own; the user posts (as it stands or changed) or skips the date due next, and each
// of these moves the schedule on by exactly one date.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "ledger/entries.hpp"

namespace recurring {

// A recurring entry as the screens send it.
struct RecurringInput {
  std::string memo;
  std::string frequency;
  std::string start_date;
  std::optional<std::string> end_date;  // absent, null or empty: no end
  std::vector<ledger::NewJournalLine> lines;
};

// A recurring entry as read back.
struct Recurring {
  std::int64_t id = 0;
  std::string memo;
  std::string frequency;
  std::string start_date;
  std::string next_date;
  std::optional<std::string> end_date;
  bool finished = false;
  std::int64_t amount_cents = 0;  // sum of the lines' debits
  std::vector<ledger::JournalLine> lines;
};

// The first rule the input breaks, if any. The lock date plays no part.
Status check(db::Connection& conn, const RecurringInput& input);

// Stores a new recurring entry with `done` dates already behind it; the caller's transaction.
Result<std::int64_t> insert(db::Connection& conn, const RecurringInput& input, std::int64_t done);
// Replaces the lines of a recurring entry; the caller's transaction.
Status save_lines(db::Connection& conn, std::int64_t id, const std::vector<ledger::NewJournalLine>& lines);

Result<std::int64_t> create(db::Connection& conn, const RecurringInput& input);
// Restarts the schedule at the input's start date, which becomes the new anchor.
Status update(db::Connection& conn, std::int64_t id, const RecurringInput& input);
// Deleting an id that has no row is no failure; posted entries stay.
Status remove(db::Connection& conn, std::int64_t id);

Result<Recurring> get(db::Connection& conn, std::int64_t id);
// One row of the columns id, memo, frequency, start_date, next_date, end_date; no lines.
Recurring row(const db::Statement& stmt);
Result<Recurring> with_lines(db::Connection& conn, Recurring entry);
// Running entries first (by next date, then id), finished ones after.
Result<std::vector<Recurring>> list(db::Connection& conn);
// The running entries whose next date is on or before today (the caller's date).
Result<std::vector<Recurring>> due(db::Connection& conn, const std::string& today);

// Moves the schedule on by one date; runs in the caller's transaction, if any.
Status advance(db::Connection& conn, const Recurring& entry);

// Posts the given entry for the date due and moves the schedule on; its own transaction.
Result<std::int64_t> post(db::Connection& conn, std::int64_t id, const ledger::NewJournalEntry& entry);
// Posts each id's date as it stands, one transaction per id; the first failure ends it and
// what was posted before it stays. Answers the number of ids.
Result<std::int64_t> post_as_is(db::Connection& conn, const std::vector<std::int64_t>& ids);
Status skip(db::Connection& conn, std::int64_t id);
// Posts the entry and makes it recurring, its first date counted as done.
Result<std::int64_t> post_and_repeat(db::Connection& conn, const ledger::NewJournalEntry& entry,
                                     const RecurringInput& input);

}  // namespace recurring
