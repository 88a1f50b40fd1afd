#include "ledger/manual_entries.hpp"

#include <string>
#include <unordered_map>

#include "accountant/own_entry.hpp"
#include "db/sources.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "ledger/unlocked.hpp"

namespace ledger {
namespace {

// Voids are found through a grouped join rather than a sub-select per entry, so listing a
// long period stays one pass over the table (source_id has no index).
const std::string entry_query =
    "SELECT e.id, e.date, e.memo, e.source, v.void_id, "
    "CASE WHEN e.source = " +
    source::sql(source::manual_void) +
    " THEN e.source_id END "
    "FROM journal_entries e "
    "LEFT JOIN (SELECT source_id AS voided_id, min(id) AS void_id FROM journal_entries "
    "WHERE source = " +
    source::sql(source::manual_void) + " GROUP BY source_id) v ON v.voided_id = e.id ";

constexpr std::string_view line_columns =
    "SELECT l.entry_id, l.account_id, a.number, a.name, l.description, l.debit_cents, l.credit_cents "
    "FROM journal_lines l JOIN accounts a ON a.id = l.account_id ";

JournalLine line_row(const db::Statement& row) {
  return {row.int64(1), row.text(2), row.text(3), row.text(4), row.int64(5), row.int64(6)};
}

std::unexpected<Error> missing_entry() { return invalid("That journal entry doesn't exist."); }

}  // namespace

JournalEntry entry_row(const db::Statement& row) {
  JournalEntry entry;
  entry.id = row.int64(0);
  entry.date = row.text(1);
  entry.memo = row.text(2);
  entry.source = row.text(3);
  entry.voided_by = row.optional_int64(4);
  entry.reverses = row.optional_int64(5);
  return entry;
}

Result<JournalEntry> get_journal_entry(db::Connection& conn, std::int64_t entry_id) {
  BEX_ASSIGN(auto head, conn.query(std::string(entry_query) + "WHERE e.id = ?1", entry_id));
  BEX_ASSIGN(bool found, head.step());
  if (!found) return missing_entry();
  JournalEntry entry = entry_row(head);
  BEX_ASSIGN(auto lines, conn.query(std::string(line_columns) + "WHERE l.entry_id = ?1 ORDER BY l.id", entry_id));
  BEX_ASSIGN(entry.lines, lines.collect(line_row));
  return entry;
}

Result<std::vector<JournalEntry>> list_journal_entries(db::Connection& conn, std::string_view from,
                                                       std::string_view to) {
  std::vector<JournalEntry> entries;
  std::unordered_map<std::int64_t, std::size_t> position;
  BEX_ASSIGN(auto heads, conn.query(std::string(entry_query) + "WHERE e.date >= ?1 AND e.date <= ?2 "
                                                               "ORDER BY e.date, e.id",
                                    from, to));
  BEX_TRY(heads.each([&](db::Statement& row) {
    position.emplace(row.int64(0), entries.size());
    entries.push_back(entry_row(row));
  }));
  if (entries.empty()) return entries;
  // In the date index's own order, so the lines need no sort; each entry's lines still come by line id.
  BEX_ASSIGN(auto lines,
             conn.query(std::string(line_columns) + "JOIN journal_entries e ON e.id = l.entry_id "
                                                    "WHERE e.date >= ?1 AND e.date <= ?2 ORDER BY e.date, e.id, l.id",
                        from, to));
  BEX_TRY(lines.each([&](db::Statement& row) {
    auto it = position.find(row.int64(0));
    if (it != position.end()) entries[it->second].lines.push_back(line_row(row));
  }));
  return entries;
}

Result<JournalEntry> changeable_manual_entry(db::Connection& conn, std::int64_t entry_id, std::string_view verb) {
  BEX_ASSIGN(auto entry, get_journal_entry(conn, entry_id));
  const std::string verb_text(verb);
  if (entry.source == source::manual_void)
    return invalid("This entry voids entry #" + std::to_string(entry.reverses.value_or(0)) + ", so it can't be " +
                   verb_text + ".");
  if (entry.source != source::manual)
    return invalid("This entry was made by another part of the program, so it can't be " + verb_text +
                   " here. Change or void the record that made it instead.");
  if (entry.voided_by) return invalid("This entry has been voided.");
  BEX_TRY(accountant::check_own_entry(conn, entry_id));
  BEX_TRY(check_unlocked(conn, entry.date));
  BEX_ASSIGN(auto ticked, conn.query("SELECT a.number, a.name, r.statement_date FROM journal_lines l "
                                     "JOIN reconciliations r ON r.id = l.reconciliation_id "
                                     "JOIN accounts a ON a.id = r.account_id "
                                     "WHERE l.entry_id = ?1 ORDER BY l.id LIMIT 1",
                                     entry_id));
  BEX_ASSIGN(bool is_ticked, ticked.step());
  if (is_ticked)
    return invalid("This entry is ticked in the reconciliation of " + ticked.text(0) + " \u00b7 " + ticked.text(1) +
                   " (statement dated " + ticked.text(2) + "), so it can't be " + verb_text +
                   ". Untick it there first (or undo that reconciliation).");
  return entry;
}

Result<std::int64_t> post_journal_entry(db::Connection& conn, const NewJournalEntry& entry, std::string_view source) {
  return db::in_transaction(conn,
                            [&](db::Connection& c) { return insert_journal_entry(c, entry, source, std::nullopt); });
}

Status update_journal_entry(db::Connection& conn, std::int64_t entry_id, const NewJournalEntry& entry) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    BEX_TRY(changeable_manual_entry(c, entry_id, "changed"));
    return replace_entry_in(c, entry_id, entry);
  });
}

Result<std::int64_t> void_journal_entry(db::Connection& conn, std::int64_t entry_id) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_TRY(changeable_manual_entry(c, entry_id, "voided"));
    return insert_reversal(c, entry_id, source::manual_void, entry_id);
  });
}

}  // namespace ledger
