/*
 * Builds draft pay runs and edits them, storing the run, its stubs and their earnings lines as
 * SQLite rows from which the recalculation functions work out net pay. A new stub starts with one
 * line made from the employee's pay settings, and a later edit replaces its lines as a set. Edits
 * to stubs first check through load_draft that the run is still a draft, then write, then call
 * recalculate_run so that stored amounts follow the change. The functions ending in _in leave the
 * transaction to their caller, and their namesakes open one around them.
 */
#include "payroll/runs.hpp"

#include <cctype>

#include "db/connection.hpp"
#include "money.hpp"
#include "modules/modules.hpp"
#include "payroll/mod.hpp"
#include "payroll/run_support.hpp"
#include "text/unicode.hpp"

namespace payroll::runs {
namespace {

// Cuts amount_columns at its commas and passes each prefixed name through wrap, so the SQL lists
// keep the order of that one constant. Code reading the row back depends on this order.
template <class Op>
auto joined_columns(std::string_view prefix, Op&& wrap) {
  std::string out;
  std::string_view rest = amount_columns;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string column = text::trim_white_space(rest.substr(0, comma));
    if (!out.empty()) out += ", ";
    out += wrap(std::string(prefix) + column);
    // After the last column there is no comma, and adding 1 to npos would wrap to 0 and start
    // over, so the rest is emptied to end the loop.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

// The line's amount: hours × rate when both are given, else its own amount.
Result<std::int64_t> line_amount(const StubLine& line) {
  // With only one of the two given, the line's own amount stands; a salary line may carry hours
  // without a rate.
  if (!line.hours || !line.rate_cents) return line.amount_cents;
  BEX_ASSIGN(auto product, money::mul(*line.hours, *line.rate_cents));
  // Hours are in hundredths, so the product is 100 times too large, and adding 50 rounds halves up
  // for amounts that aren't negative. 3.33 hours at 2005 cents gives 333 × 2005 = 667665, then
  // 667715, then 6677 cents.
  BEX_ASSIGN(auto rounded, money::add(product, 50));
  return rounded / 100;
}

// Vacation pay and payouts never count, whatever the line says. Otherwise an explicit choice wins,
// and without one everything but a bonus counts.
bool line_vacationable(const StubLine& line) {
  if (line.kind == "vacation" || line.kind == "vacation_payout") return false;
  if (line.vacationable) return *line.vacationable;
  return line.kind != "bonus";
}

// periods divides the yearly salary, so it must not be 0. A salary of 5000000 cents over 26
// periods gives 192307 with 18 left over; 18 × 2 is at least 26, so the line gets 192308.
StubLine default_line(const Employee& e, std::uint32_t periods) {
  StubLine line;
  if (e.pay_type == "salary") {
    line.kind = "salary";
    line.description = "Salary";
    if (e.default_hours > 0) line.hours = e.default_hours;
    // (salary + P div 2) div P without forming the sum, which could overflow.
    line.amount_cents = e.pay_rate_cents / periods + ((e.pay_rate_cents % periods) * 2 >= periods ? 1 : 0);
  } else {
    line.kind = "regular";
    line.description = "Regular hours";
    // amount_cents stays 0 here because insert_lines works it out from the hours and rate.
    line.hours = e.default_hours;
    line.rate_cents = e.pay_rate_cents;
  }
  return line;
}

// "vacation" is absent, so a line of that kind returned by load_lines has to be left out before
// the lines are handed to set_stub_lines.
constexpr std::string_view editable_kinds[] = {"regular", "salary", "overtime",       "holiday",
                                               "bonus",   "other",  "vacation_payout"};

// Stops at the first bad line and numbers it from 1 in the message. An empty list passes, which
// lets an edit clear a stub's lines.
Status check_lines(const std::vector<StubLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    std::string prefix = "Line " + std::to_string(i + 1) + ": ";
    bool known = false;
    for (auto kind : editable_kinds) known = known || line.kind == kind;
    if (!known) return invalid(prefix + "unknown earnings type.");
    if ((line.hours && *line.hours < 0) || (line.rate_cents && *line.rate_cents < 0) || line.amount_cents < 0)
      return invalid(prefix + "amounts can't be negative.");
  }
  return {};
}

}  // namespace

// COALESCE turns the NULL that SUM gives over no rows into 0. With the prefix "s." the list begins
// COALESCE(SUM(s.gross_cents), 0).
std::string summed_columns(std::string_view prefix) {
  return joined_columns(prefix, [](const std::string& c) { return "COALESCE(SUM(" + c + "), 0)"; });
}

std::string prefixed_columns(std::string_view prefix) {
  return joined_columns(prefix, [](const std::string& c) { return c; });
}

Result<RunRow> load_run(db::Connection& conn, std::int64_t run_id) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT id, pay_frequency, period_start, period_end, pay_date, status "
                                   "FROM pay_runs WHERE id = ?1",
                                   run_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Pay run not found.");
  return RunRow{stmt.int64(0), stmt.text(1), stmt.text(2), stmt.text(3), stmt.text(4), stmt.text(5)};
}

// Refuses every status but draft, voided included. Functions that change a run or its stubs call
// this before their first write.
Result<RunRow> load_draft(db::Connection& conn, std::int64_t run_id) {
  BEX_ASSIGN(auto run, load_run(conn, run_id));
  if (run.status != "draft") return invalid("This pay run has been posted and can't be changed.");
  return run;
}

Result<std::int64_t> stub_run_id(db::Connection& conn, std::int64_t stub_id) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT pay_run_id FROM pay_stubs WHERE id = ?1", stub_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Pay stub not found.");
  return stmt.int64(0);
}

Result<std::vector<StubLine>> load_lines(db::Connection& conn, std::int64_t stub_id) {
  // The comparison yields 0 or 1, so vacation lines sort after the others, and id keeps the order
  // of entry within each group.
  BEX_ASSIGN(auto stmt, conn.query("SELECT kind, description, hours, rate_cents, amount_cents, vacationable "
                                   "FROM pay_stub_lines WHERE pay_stub_id = ?1 ORDER BY (kind = 'vacation'), id",
                                   stub_id));
  return stmt.collect([](db::Statement& row) {
    return StubLine{row.text(0),           row.text(1),  row.optional_int64(2),
                    row.optional_int64(3), row.int64(4), row.boolean(5)};
  });
}

// Stores the worked-out amount and a definite vacationable answer, so an unset choice is settled
// by the line's kind at this point. Kinds and signs aren't checked here; check_lines does that for
// edited lines.
Status insert_lines(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines) {
  BEX_ASSIGN(auto stmt, conn.prepare("INSERT INTO pay_stub_lines (pay_stub_id, kind, description, hours, "
                                     "rate_cents, amount_cents, vacationable) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  for (const auto& line : lines) {
    BEX_ASSIGN(auto amount, line_amount(line));
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
    // comes before each bind.
    BEX_TRY(stmt.reset());
    BEX_TRY(stmt.bind_all(stub_id, line.kind, text::trim_white_space(line.description), line.hours, line.rate_cents,
                          amount, line_vacationable(line)));
    BEX_TRY(stmt.run());
  }
  return {};
}

// employee.id must be set. The caller checks that the run is a draft and that the employee has no
// stub in it yet.
Status add_stub(db::Connection& conn, const RunRow& run, const Employee& employee) {
  BEX_TRY(
      conn.execute("INSERT INTO pay_stubs (pay_run_id, employee_id, extra_tax_requested_cents) "
                   "VALUES (?1, ?2, ?3)",
                   run.id, *employee.id, employee.extra_tax_cents));
  // Read before insert_lines, whose own inserts would replace the last row id.
  std::int64_t stub_id = conn.last_insert_rowid();
  BEX_ASSIGN(auto periods, periods_per_year(employee.pay_frequency));
  BEX_TRY(insert_lines(conn, stub_id, {default_line(employee, periods)}));
  BEX_TRY(recalculate_stub(conn, run, stub_id, employee));
  if (employee.held_cents <= 0 || !modules::require(conn, "held_pay")) return {};
  // The hold is capped at the net pay, which exists only after the first recalculation. With 50000
  // cents to hold and a net of 30000, 30000 is held, and the second recalculation takes the hold
  // into account.
  BEX_ASSIGN(auto net, conn.query_int64("SELECT net_cents FROM pay_stubs WHERE id = ?1", stub_id));
  if (net <= 0) return {};
  BEX_TRY(conn.execute("UPDATE pay_stubs SET held_cents = ?1, held_note = ?2 WHERE id = ?3",
                       std::min(employee.held_cents, net), employee.held_note, stub_id));
  return recalculate_stub(conn, run, stub_id, employee);
}

Result<std::int64_t> create(db::Connection& conn, const NewPayRun& input) {
  // Called only to refuse an unknown frequency; the number is looked up again for each stub.
  BEX_TRY(periods_per_year(input.pay_frequency));
  for (const auto* date : {&input.period_start, &input.period_end, &input.pay_date}) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, *date));
    if (!valid) return invalid("Enter valid dates for the pay period and pay date.");
  }
  // Compared as text, which matches calendar order for dates written year first. A period of one
  // day is accepted.
  if (input.period_start > input.period_end) return invalid("The period must start on or before the day it ends.");
  // The rates are discarded; a pay date they can't be found for is refused before anything is
  // written.
  BEX_TRY(rates::for_pay_date(input.pay_date));
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_TRY(
        c.execute("INSERT INTO pay_runs (pay_frequency, period_start, period_end, pay_date) "
                  "VALUES (?1, ?2, ?3, ?4)",
                  input.pay_frequency, input.period_start, input.period_end, input.pay_date));
    BEX_ASSIGN(auto run, load_run(c, c.last_insert_rowid()));
    // Takes in anyone employed for at least one day of the period: hired on its last day or
    // terminated on its first still counts.
    BEX_ASSIGN(auto stmt, c.query("SELECT id FROM employees WHERE pay_frequency = ?1 AND hire_date <= ?3 "
                                  "AND (termination_date IS NULL OR termination_date >= ?2) "
                                  "ORDER BY last_name, first_name",
                                  run.pay_frequency, run.period_start, run.period_end));
    // The ids are gathered first, so the loop's writes don't run in the middle of reading this
    // query.
    BEX_ASSIGN(auto ids, stmt.collect([](db::Statement& row) { return row.int64(0); }));
    for (auto id : ids) {
      BEX_ASSIGN(auto employee, employees::get(c, id));
      BEX_TRY(add_stub(c, run, employee));
    }
    BEX_TRY(recalculate_run(c, run.id));
    return run.id;
  });
}

Status add_employee_in(db::Connection& conn, std::int64_t run_id, std::int64_t employee_id) {
  BEX_ASSIGN(auto run, load_draft(conn, run_id));
  BEX_ASSIGN(auto employee, employees::get(conn, employee_id));
  if (employee.pay_frequency != run.pay_frequency)
    return invalid(full_name(employee) + " isn't paid " + run.pay_frequency + ".");
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT id FROM pay_stubs WHERE pay_run_id = ?1 AND employee_id = ?2", run.id, employee_id));
  BEX_ASSIGN(bool present, stmt.step());
  if (present) return invalid(full_name(employee) + " is already in this pay run.");
  BEX_TRY(add_stub(conn, run, employee));
  return recalculate_run(conn, run.id);
}

Status remove_stub_in(db::Connection& conn, std::int64_t stub_id) {
  // The stub row is what leads to the run, so the run's id must be read before the row is deleted.
  BEX_ASSIGN(auto run_id, stub_run_id(conn, stub_id));
  BEX_TRY(load_draft(conn, run_id));
  BEX_TRY(conn.execute("DELETE FROM pay_stubs WHERE id = ?1", stub_id));
  return recalculate_run(conn, run_id);
}

Status set_stub_lines_in(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines) {
  BEX_TRY(check_lines(lines));
  BEX_ASSIGN(auto run_id, stub_run_id(conn, stub_id));
  BEX_TRY(load_draft(conn, run_id));
  // Until the insert finishes the stub has no lines, so a failure in between must be undone by the
  // caller's transaction.
  BEX_TRY(conn.execute("DELETE FROM pay_stub_lines WHERE pay_stub_id = ?1", stub_id));
  BEX_TRY(insert_lines(conn, stub_id, lines));
  return recalculate_run(conn, run_id);
}

Status set_stub_extra_tax_in(db::Connection& conn, std::int64_t stub_id, std::int64_t extra_tax_cents) {
  if (extra_tax_cents < 0) return invalid("Extra tax can't be negative.");
  BEX_ASSIGN(auto run_id, stub_run_id(conn, stub_id));
  BEX_TRY(load_draft(conn, run_id));
  BEX_TRY(conn.execute("UPDATE pay_stubs SET extra_tax_requested_cents = ?1 WHERE id = ?2", extra_tax_cents, stub_id));
  return recalculate_run(conn, run_id);
}

Status add_employee(db::Connection& conn, std::int64_t run_id, std::int64_t employee_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return add_employee_in(c, run_id, employee_id); });
}
Status remove_stub(db::Connection& conn, std::int64_t stub_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return remove_stub_in(c, stub_id); });
}
Status set_stub_lines(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines) {
  // set_stub_lines_in repeats the check because it can also be called directly.
  BEX_TRY(check_lines(lines));  // refused before the stub is looked up
  return db::in_transaction(conn, [&](db::Connection& c) { return set_stub_lines_in(c, stub_id, lines); });
}
Status set_stub_extra_tax(db::Connection& conn, std::int64_t stub_id, std::int64_t extra_tax_cents) {
  if (extra_tax_cents < 0) return invalid("Extra tax can't be negative.");
  return db::in_transaction(conn,
                            [&](db::Connection& c) { return set_stub_extra_tax_in(c, stub_id, extra_tax_cents); });
}

// An id not on file is an error here, since load_draft passes on load_run's refusal.
Status delete_run(db::Connection& conn, std::int64_t run_id) {
  BEX_TRY(load_draft(conn, run_id));
  BEX_TRY(conn.execute("DELETE FROM pay_runs WHERE id = ?1", run_id));
  return {};
}

}  // namespace payroll::runs
