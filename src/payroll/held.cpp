/*
 * Works out how much of an employee's net pay is still kept back, and records changes to it. No
 * balance is stored: events() gathers holds and give-backs from pay stubs and separate payments,
 * and outstanding_from() replays them in date order to get the total and the holds still open,
 * which balance(), outstanding() and accounts() build on. Holds are written on a draft run's stub,
 * while payments also post to the ledger. The _in functions open no transaction themselves, so
 * their writes need the caller's to succeed or fail together.
 */
#include "payroll/held.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "ledger/format.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "money.hpp"
#include "text/unicode.hpp"

namespace payroll::held {
// The excluded run is left out of the stub query alone; payments belong to no run and are read
// regardless. With no run to exclude, ?2 is NULL and that condition passes for all stubs.
Result<std::vector<HeldEvent>> events(db::Connection& conn, std::int64_t employee_id,
                                      std::optional<std::int64_t> excluding, bool include_voided) {
  std::vector<HeldEvent> out;
  BEX_ASSIGN(auto stubs, conn.query("SELECT r.pay_date, s.held_cents, s.held_returned_cents, s.held_note, "
                                    "s.held_until, r.id FROM pay_stubs s JOIN effective_pay_runs r "
                                    "ON r.id = s.pay_run_id WHERE s.employee_id = ?1 AND (?2 IS NULL OR r.id <> ?2) "
                                    "AND (s.held_cents > 0 OR s.held_returned_cents > 0) ORDER BY r.pay_date, r.id",
                                    employee_id, excluding));
  BEX_TRY(stubs.each([&](db::Statement& row) {
    // A stub's give-back comes before its own hold, so it is matched against earlier holds.
    if (row.int64(2) > 0) out.push_back({row.text(0), "returned", row.int64(2), "", std::nullopt, row.int64(5)});
    // One stub can give two events: 2000 returned and 5000 held become a "returned" entry, then a
    // "held" one. The note and give-back date go with the hold.
    if (row.int64(1) > 0)
      out.push_back({row.text(0), "held", row.int64(1), row.text(3), row.optional_text(4), row.int64(5)});
  }));
  BEX_ASSIGN(auto paid, conn.query("SELECT paid_date, amount_cents, memo, id, voided_at IS NOT NULL "
                                   "FROM held_pay_payments WHERE employee_id = ?1 AND (?2 OR voided_at IS NULL) "
                                   "ORDER BY id",
                                   employee_id, include_voided));
  BEX_TRY(paid.each([&](db::Statement& row) {
    // A payment has a payment id and no run id, the reverse of a stub's events.
    out.push_back(
        {row.text(0), "paid", row.int64(1), row.text(2), std::nullopt, std::nullopt, row.int64(3), row.boolean(4)});
  }));
  // An unstable sort could put a stub's own hold ahead of its give-back, which would then be
  // matched against the wrong hold. Dates compare as text, which is date order for year-month-day
  // strings.
  std::stable_sort(out.begin(), out.end(), [](const HeldEvent& a, const HeldEvent& b) { return a.date < b.date; });
  return out;
}

// Replays the list once, so it must come oldest first: a give-back reaches only the holds already
// seen. With holds of 10000 and 5000 and then 12000 given back, the first hold drops to 0, the
// second to 3000, and the balance is 3000.
Result<Matched> outstanding_from(const std::vector<HeldEvent>& events) {
  Matched out;
  money::Sum balance;
  for (const auto& event : events) {
    if (event.voided) continue;
    if (event.kind == "held") {
      // The amount is given twice, so remaining_cents starts at the full hold while the original
      // figure is kept beside it.
      out.holds.push_back({event.date, event.note, event.until, event.amount_cents, event.amount_cents});
      balance += event.amount_cents;
      continue;
    }
    // Both "returned" and "paid" events end up here and are treated alike.
    balance -= event.amount_cents;
    std::int64_t left = event.amount_cents;
    for (auto& hold : out.holds) {
      if (left == 0) break;
      std::int64_t taken = std::min(hold.remaining_cents, left);
      hold.remaining_cents -= taken;
      left -= taken;
    }
  }
  // Holds are removed after the replay, not during it, because the loop above walks the same
  // vector.
  std::erase_if(out.holds, [](const runs::OutstandingHold& h) { return h.remaining_cents <= 0; });
  BEX_ASSIGN(out.balance, balance.value());
  return out;
}

Result<std::int64_t> balance(db::Connection& conn, std::int64_t employee_id,
                             std::optional<std::int64_t> excluding_run) {
  BEX_ASSIGN(auto list, events(conn, employee_id, excluding_run, false));
  BEX_ASSIGN(auto matched, outstanding_from(list));
  return matched.balance;
}

Result<std::vector<runs::OutstandingHold>> outstanding(db::Connection& conn, std::int64_t employee_id,
                                                       std::optional<std::int64_t> excluding_run) {
  BEX_ASSIGN(auto list, events(conn, employee_id, excluding_run, false));
  BEX_ASSIGN(auto matched, outstanding_from(list));
  // A member of a local is not moved implicitly on return, so without std::move the vector would
  // be copied.
  return std::move(matched.holds);
}

// The payment test ignores voiding, so an employee whose one payment was voided is still listed,
// as is one whose balance is back to zero.
Result<std::vector<HeldAccount>> accounts(db::Connection& conn) {
  BEX_ASSIGN(auto stmt,
             conn.prepare("SELECT e.id FROM employees e WHERE EXISTS (SELECT 1 FROM pay_stubs s "
                          "JOIN effective_pay_runs r ON r.id = s.pay_run_id WHERE s.employee_id = e.id "
                          "AND (s.held_cents > 0 OR s.held_returned_cents > 0)) OR EXISTS (SELECT 1 FROM "
                          "held_pay_payments p WHERE p.employee_id = e.id) ORDER BY e.last_name, e.first_name"));
  BEX_ASSIGN(auto ids, stmt.collect([](db::Statement& row) { return row.int64(0); }));
  std::vector<HeldAccount> out;
  for (auto id : ids) {
    // Voided payments are fetched for the history; outstanding_from() skips them, so the balance
    // agrees with balance().
    BEX_ASSIGN(auto list, events(conn, id, std::nullopt, true));
    BEX_ASSIGN(auto matched, outstanding_from(list));
    BEX_ASSIGN(auto employee, employees::get(conn, id));
    // Reversed only after matching, which needs the oldest event first.
    std::reverse(list.begin(), list.end());
    out.push_back({id, employee.first_name + " " + employee.last_name, matched.balance, std::move(matched.holds),
                   std::move(list)});
  }
  return out;
}

// Checks everything before writing, and goes no further if load_draft fails for the stub's run.
// The recalculation comes last so that it runs with the new amounts already stored.
Status set_stub_in(db::Connection& conn, std::int64_t stub_id, std::int64_t held_cents, const std::string& note,
                   const std::optional<std::string>& until, std::int64_t returned_cents) {
  if (held_cents < 0 || returned_cents < 0) return invalid("Amounts held or given back can't be negative.");
  std::string until_text = text::trim_white_space(until.value_or(""));
  if (!until_text.empty()) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, until_text));
    if (!valid) return invalid("Enter a valid date to give it back by.");
  }
  BEX_ASSIGN(auto run_id, runs::stub_run_id(conn, stub_id));
  BEX_TRY(runs::load_draft(conn, run_id));
  // With nothing held, the note and date are cleared so that no stale text stays on the stub. A
  // date that was entered is still checked above, even then.
  std::string stored_note = held_cents == 0 ? std::string() : text::trim_white_space(note);
  std::optional<std::string> stored_until;
  if (held_cents != 0 && !until_text.empty()) stored_until = until_text;
  BEX_TRY(
      conn.execute("UPDATE pay_stubs SET held_cents = ?1, held_note = ?2, held_until = ?3, "
                   "held_returned_cents = ?4 WHERE id = ?5",
                   held_cents, stored_note, stored_until, returned_cents, stub_id));
  return runs::recalculate_run(conn, run_id);
}

Status set_stub(db::Connection& conn, std::int64_t stub_id, std::int64_t held_cents, const std::string& note,
                const std::optional<std::string>& until, std::int64_t returned_cents) {
  // Checked here as well, so that a negative amount fails before a transaction is opened.
  if (held_cents < 0 || returned_cents < 0) return invalid("Amounts held or given back can't be negative.");
  return db::in_transaction(
      conn, [&](db::Connection& c) { return set_stub_in(c, stub_id, held_cents, note, until, returned_cents); });
}

// Refuses more than the current balance: with 20000 held, 25000 fails and 20000 passes. The check
// and the writes belong in one transaction, so the balance can't change between them.
Result<std::int64_t> pay_in(db::Connection& conn, std::int64_t employee_id, const std::string& paid_date,
                            std::int64_t amount_cents, const std::string& memo) {
  if (amount_cents <= 0) return invalid("Enter the amount to give back.");
  BEX_ASSIGN(bool valid, db::is_valid_date(conn, paid_date));
  if (!valid) return invalid("Enter the date you gave it back.");
  BEX_ASSIGN(auto employee, employees::get(conn, employee_id));
  std::string name = employee.first_name + " " + employee.last_name;
  BEX_ASSIGN(auto held, balance(conn, employee_id, std::nullopt));
  if (held < amount_cents) return invalid("Only " + ledger::format_cents(held) + " is held for " + name + ".");
  std::string trimmed_memo = text::trim_white_space(memo);
  BEX_ASSIGN(auto funds_held, ledger::account_id_by_number(conn, "2240"));
  BEX_ASSIGN(auto chequing, ledger::account_id_by_number(conn, "1010"));
  // The same amount stands on opposite sides of the two lines, so the entry balances.
  ledger::NewJournalEntry entry{
      paid_date,
      "Held pay given back to " + name,
      {{funds_held, trimmed_memo.empty() ? "Held pay given back" : trimmed_memo, amount_cents, 0},
       {chequing, name, 0, amount_cents}}};
  // The entry and the payment refer to each other. The entry goes in first without a source id,
  // the payment row then stores the entry's id, and the UPDATE below fills in the source.
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, "held_pay", std::nullopt));
  BEX_TRY(
      conn.execute("INSERT INTO held_pay_payments (employee_id, paid_date, amount_cents, memo, journal_entry_id) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   employee_id, paid_date, amount_cents, trimmed_memo, entry_id));
  // Read before any other insert on this connection, which would replace the value.
  std::int64_t payment_id = conn.last_insert_rowid();
  BEX_TRY(conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2", payment_id, entry_id));
  return payment_id;
}

Result<std::int64_t> pay(db::Connection& conn, std::int64_t employee_id, const std::string& paid_date,
                         std::int64_t amount_cents, const std::string& memo) {
  if (amount_cents <= 0) return invalid("Enter the amount to give back.");
  return db::in_transaction(conn,
                            [&](db::Connection& c) { return pay_in(c, employee_id, paid_date, amount_cents, memo); });
}

// Keeps the payment row and marks it voided, linked to a reversing ledger entry. events() then
// leaves it out of the balance, so the amount counts as held again. A second void is refused, or
// the entry would be reversed twice.
Status void_payment_in(db::Connection& conn, std::int64_t payment_id) {
  BEX_ASSIGN(
      auto stmt,
      conn.query("SELECT journal_entry_id, voided_at IS NOT NULL FROM held_pay_payments WHERE id = ?1", payment_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Payment not found.");
  if (stmt.boolean(1)) return invalid("This payment has already been voided.");
  BEX_ASSIGN(auto reversal, ledger::insert_reversal(conn, stmt.int64(0), "held_pay_void", payment_id));
  BEX_TRY(conn.execute("UPDATE held_pay_payments SET voided_at = datetime('now'), reversal_entry_id = ?1 WHERE id = ?2",
                       reversal, payment_id));
  return {};
}

Status void_payment(db::Connection& conn, std::int64_t payment_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return void_payment_in(c, payment_id); });
}

}  // namespace payroll::held
