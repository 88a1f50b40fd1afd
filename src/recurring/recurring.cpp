#include "recurring/recurring.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/posting.hpp"
#include "ledger/validation.hpp"
#include "money.hpp"
#include "recurring/schedule.hpp"
#include "text/unicode.hpp"

namespace recurring {
namespace {

constexpr std::string_view missing = "That recurring entry doesn't exist.";
constexpr std::string_view ended = "This recurring entry has ended.";

// Absent, empty or (after trimming) blank end dates mean no end. A blank one is refused by check().
std::optional<std::string> stored_end_date(const RecurringInput& input) {
  if (!input.end_date || input.end_date->empty()) return std::nullopt;
  return text::trim_white_space(*input.end_date);
}

ledger::NewJournalEntry entry_of(const RecurringInput& input) {
  return ledger::NewJournalEntry{input.start_date, input.memo, input.lines};
}

constexpr std::string_view select_columns =
    "SELECT id, memo, frequency, start_date, next_date, end_date FROM recurring_entries";

}  // namespace

Status check(db::Connection& conn, const RecurringInput& input) {
  if (!is_frequency(input.frequency)) return invalid("Choose how often it repeats.");
  BEX_TRY(ledger::validate_entry(conn, entry_of(input)));
  if (input.end_date && !input.end_date->empty()) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, *input.end_date));
    if (!valid) return invalid("Enter a valid end date (YYYY-MM-DD), or leave it blank.");
    if (*input.end_date < input.start_date) return invalid("The end date is before the first date.");
  }
  return {};
}

Status save_lines(db::Connection& conn, std::int64_t id, const std::vector<ledger::NewJournalLine>& lines) {
  BEX_TRY(conn.execute("DELETE FROM recurring_lines WHERE recurring_id = ?1", id));
  BEX_ASSIGN(
      auto insert_line,
      conn.prepare("INSERT INTO recurring_lines (recurring_id, account_id, description, debit_cents, credit_cents) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)"));
  for (const auto& line : lines) {
    BEX_TRY(insert_line.reset());
    BEX_TRY(insert_line.bind_all(id, line.account_id, text::trim_white_space(line.description), line.debit_cents,
                                 line.credit_cents));
    BEX_TRY(insert_line.run());
  }
  return {};
}

Result<std::int64_t> insert(db::Connection& conn, const RecurringInput& input, std::int64_t done) {
  BEX_ASSIGN(auto next_date, occurrence(conn, input.start_date, input.frequency, done));
  BEX_TRY(conn.execute(
      "INSERT INTO recurring_entries (memo, frequency, start_date, done, next_date, end_date) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      text::trim_white_space(input.memo), input.frequency, input.start_date, done, next_date, stored_end_date(input)));
  std::int64_t id = conn.last_insert_rowid();
  BEX_TRY(save_lines(conn, id, input.lines));
  return id;
}

Result<std::int64_t> create(db::Connection& conn, const RecurringInput& input) {
  BEX_TRY(check(conn, input));
  return db::in_transaction(conn, [&](db::Connection& c) { return insert(c, input, 0); });
}

Status update(db::Connection& conn, std::int64_t id, const RecurringInput& input) {
  BEX_TRY(get(conn, id));
  BEX_TRY(check(conn, input));
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    BEX_TRY(
        c.execute("UPDATE recurring_entries SET memo = ?2, frequency = ?3, start_date = ?4, done = 0, next_date = ?4, "
                  "end_date = ?5 WHERE id = ?1",
                  id, text::trim_white_space(input.memo), input.frequency, input.start_date, stored_end_date(input)));
    return save_lines(c, id, input.lines);
  });
}

Status remove(db::Connection& conn, std::int64_t id) {
  BEX_TRY(conn.execute("DELETE FROM recurring_entries WHERE id = ?1", id));
  return {};
}

Recurring row(const db::Statement& stmt) {
  Recurring entry;
  entry.id = stmt.int64(0);
  entry.memo = stmt.text(1);
  entry.frequency = stmt.text(2);
  entry.start_date = stmt.text(3);
  entry.next_date = stmt.text(4);
  entry.end_date = stmt.optional_text(5);
  entry.finished = entry.end_date && entry.next_date > *entry.end_date;
  return entry;
}

Result<Recurring> with_lines(db::Connection& conn, Recurring entry) {
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT l.account_id, a.number, a.name, l.description, l.debit_cents, l.credit_cents "
                        "FROM recurring_lines l JOIN accounts a ON a.id = l.account_id "
                        "WHERE l.recurring_id = ?1 ORDER BY l.id",
                        entry.id));
  entry.lines.clear();
  entry.amount_cents = 0;
  BEX_TRY(stmt.each([&](db::Statement& row) -> Status {
    ledger::JournalLine line;
    line.account_id = row.int64(0);
    line.account_number = row.text(1);
    line.account_name = row.text(2);
    line.description = row.text(3);
    line.debit_cents = row.int64(4);
    line.credit_cents = row.int64(5);
    BEX_ASSIGN(entry.amount_cents, money::add(entry.amount_cents, line.debit_cents));
    entry.lines.push_back(std::move(line));
    return {};
  }));
  return entry;
}

Result<Recurring> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto stmt, conn.query(std::string(select_columns) + " WHERE id = ?1", id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid(missing);
  return with_lines(conn, row(stmt));
}

Result<std::vector<Recurring>> list(db::Connection& conn) {
  std::vector<Recurring> entries;
  {
    BEX_ASSIGN(auto stmt, conn.prepare(std::string(select_columns) + " ORDER BY next_date, id"));
    BEX_ASSIGN(entries, stmt.collect(row));
  }
  for (auto& entry : entries) {
    BEX_ASSIGN(entry, with_lines(conn, std::move(entry)));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Recurring& a, const Recurring& b) { return !a.finished && b.finished; });
  return entries;
}

Result<std::vector<Recurring>> due(db::Connection& conn, const std::string& today) {
  BEX_ASSIGN(auto entries, list(conn));
  std::erase_if(entries, [&](const Recurring& e) { return e.finished || e.next_date > today; });
  return entries;
}

Status advance(db::Connection& conn, const Recurring& entry) {
  BEX_ASSIGN(std::int64_t done, conn.query_int64("SELECT done FROM recurring_entries WHERE id = ?1", entry.id));
  BEX_ASSIGN(auto next_date, occurrence(conn, entry.start_date, entry.frequency, done + 1));
  BEX_TRY(conn.execute("UPDATE recurring_entries SET done = ?2, next_date = ?3 WHERE id = ?1", entry.id, done + 1,
                       next_date));
  return {};
}

Result<std::int64_t> post(db::Connection& conn, std::int64_t id, const ledger::NewJournalEntry& entry) {
  BEX_ASSIGN(auto recurring, get(conn, id));
  if (recurring.finished) return invalid(ended);
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(std::int64_t entry_id, ledger::insert_journal_entry(c, entry, source::manual, std::nullopt));
    BEX_TRY(advance(c, recurring));
    return entry_id;
  });
}

Result<std::int64_t> post_as_is(db::Connection& conn, const std::vector<std::int64_t>& ids) {
  for (std::int64_t id : ids) {
    BEX_ASSIGN(auto recurring, get(conn, id));
    ledger::NewJournalEntry entry{recurring.next_date, recurring.memo, {}};
    for (const auto& line : recurring.lines)
      entry.lines.push_back(
          ledger::NewJournalLine{line.account_id, line.description, line.debit_cents, line.credit_cents});
    BEX_TRY(post(conn, id, entry));
  }
  return static_cast<std::int64_t>(ids.size());
}

Status skip(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto recurring, get(conn, id));
  if (recurring.finished) return invalid(ended);
  return advance(conn, recurring);
}

Result<std::int64_t> post_and_repeat(db::Connection& conn, const ledger::NewJournalEntry& entry,
                                     const RecurringInput& input) {
  BEX_TRY(check(conn, input));
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(std::int64_t entry_id, ledger::insert_journal_entry(c, entry, source::manual, std::nullopt));
    BEX_TRY(insert(c, input, 1));
    return entry_id;
  });
}

}  // namespace recurring
