/*
 * Keeps the pay and deduction totals an employee brings into a year, one row per employee and
 * year, and the vacation pay owed, one row per employee. Zero is stored as no row at all: the
 * setters delete, and the readers turn a missing row into an empty optional or 0. save() refuses
 * changes once has_runs() finds a posted run of that year, and list() puts the same lookups
 * together for display. The setters open no transaction of their own.
 */
#include "payroll/opening.hpp"

#include "db/connection.hpp"
#include "db/rows.hpp"
#include "ledger/format.hpp"
#include "money.hpp"
#include "payroll/employees.hpp"
#include "payroll/mod.hpp"
#include "payroll/rates.hpp"
#include "payroll/run_support.hpp"

namespace payroll::opening {
namespace {

using namespace decimal_literals;

// Compares each amount with the year's statutory maximum in cents; the maximum itself is allowed.
// For 2026, CPP of 423045 passes and 423046 is refused.
Status check_maximums(const OpeningYtd& o, const std::string& name) {
  // Any date in the year would do, since for_pay_date() goes by the first four characters;
  // year_text() pads the year to fill them.
  auto table = rates::for_pay_date(year_text(o.year) + "-12-31");
  if (!table) return {};  // a year without a statutory table has no maximums to hold to
  struct Limit {
    const char* label;
    std::int64_t amount;
    // Refers into the static rate table, which outlives this array.
    const Decimal& maximum;
  };
  const Limit limits[] = {{"CPP", o.cpp_cents, (*table)->cpp_max_contribution},
                          {"CPP2", o.cpp2_cents, (*table)->cpp2_max_contribution},
                          {"EI", o.ei_cents, (*table)->ei_max_premium}};
  for (const auto& limit : limits) {
    BEX_ASSIGN(auto maximum, to_cents(limit.maximum));
    if (limit.amount > maximum)
      return invalid(name + "'s " + limit.label + " is more than the " + year_text(o.year) + " maximum of " +
                     ledger::format_cents(maximum) + ".");
  }
  return {};
}

}  // namespace

// Rounds by hand, half to even, before converting. 1.125 dollars is 112.5 cents and stays at 112,
// which is even; 1.135 is 113.5 and goes up to 114.
Result<std::int64_t> to_cents(const Decimal& dollars) {
  Decimal hundredfold = dollars * "100"_dec;
  Decimal whole = hundredfold.truncate_to(0);
  Decimal rest = hundredfold - whole;
  Decimal distance = rest.is_negative() ? -rest : rest;
  bool away = distance > "0.5"_dec || (distance == "0.5"_dec && whole.coefficient() % 2 != 0);
  // The sign comes from the unrounded figure because the whole part may be zero: -0.007 dollars is
  // -0.7 cents, truncates to 0 and must become -1.
  if (away) whole += hundredfold.is_negative() ? "-1"_dec : "1"_dec;
  return (whole * "0.01"_dec).to_cents();
}

Result<std::optional<OpeningYtd>> get(db::Connection& conn, std::int64_t employee_id, std::int32_t year) {
  return db::rows::lookup(
      conn,
      "SELECT through_date, gross_cents, cpp_cents, cpp2_cents, ei_cents, federal_tax_cents, provincial_tax_cents "
      "FROM payroll_openings WHERE employee_id = ?1 AND year = ?2",
      [&](const db::Statement& row) -> Result<OpeningYtd> {
        OpeningYtd o{employee_id, year};
        BEX_ASSIGN(o.through_date, db::rows::text(row, 0));
        // In the order of the SELECT's columns 1 to 6. Changing one without the other would put
        // amounts in the wrong fields.
        std::int64_t* amounts[] = {&o.gross_cents, &o.cpp_cents,         &o.cpp2_cents,
                                   &o.ei_cents,    &o.federal_tax_cents, &o.provincial_tax_cents};
        for (int i = 0; i < 6; ++i) {
          BEX_ASSIGN(*amounts[i], db::rows::int64(row, i + 1));
        }
        return o;
      },
      employee_id, year);
}

Result<std::int64_t> vacation_owed(db::Connection& conn, std::int64_t employee_id) {
  BEX_ASSIGN(auto owed, db::rows::lookup(
                            conn, "SELECT owed_cents FROM payroll_opening_vacation WHERE employee_id = ?1",
                            [](const db::Statement& row) { return db::rows::int64(row, 0); }, employee_id));
  return owed.value_or(0);
}

Result<std::vector<std::int64_t>> employees_with(db::Connection& conn, std::int32_t year) {
  BEX_ASSIGN(
      auto stmt,
      db::rows::bound(conn, "SELECT employee_id FROM payroll_openings WHERE year = ?1 AND gross_cents > 0", year));
  return db::rows::read_all<std::int64_t>(stmt, [](const db::Statement& row) { return db::rows::int64(row, 0); });
}

// The year is bound as text because substr() returns text, and SQLite never finds text equal to an
// integer.
Result<bool> has_runs(db::Connection& conn, std::int64_t employee_id, std::int32_t year) {
  BEX_ASSIGN(auto found, db::rows::aggregate(conn,
                                             "SELECT EXISTS (SELECT 1 FROM pay_stubs s JOIN effective_pay_runs r "
                                             "ON r.id = s.pay_run_id WHERE s.employee_id = ?1 "
                                             "AND substr(r.pay_date, 1, 4) = ?2)",
                                             employee_id, year_text(year)));
  return found != 0;
}

// The order of the checks matters. The lock comes first, so a posted run blocks deleting an
// opening as well as changing it, and negative amounts are refused before the all-zero test and
// the sums. Clearing an opening still needs a valid date in its year.
Status save(db::Connection& conn, const OpeningYtd& o) {
  BEX_ASSIGN(auto employee, employees::get(conn, o.employee_id));
  std::string name = runs::full_name(employee);
  std::string year = year_text(o.year);
  BEX_ASSIGN(bool locked, has_runs(conn, o.employee_id, o.year));
  if (locked)
    return invalid(name + " already has pay runs posted in " + year +
                   ", worked out from the amounts as they were. Void those runs to change these.");
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, o.through_date));
  if (!valid_date || !o.through_date.starts_with(year + "-"))
    return invalid("Enter the last pay date the amounts cover, in " + year + ".");
  const std::int64_t deductions[] = {o.cpp_cents, o.cpp2_cents, o.ei_cents, o.federal_tax_cents,
                                     o.provincial_tax_cents};
  bool all_zero = o.gross_cents == 0, negative = o.gross_cents < 0;
  for (auto amount : deductions) {
    all_zero = all_zero && amount == 0;
    negative = negative || amount < 0;
  }
  if (negative) return invalid("Amounts can't be negative.");
  if (all_zero) {
    BEX_TRY(conn.execute("DELETE FROM payroll_openings WHERE employee_id = ?1 AND year = ?2", o.employee_id, o.year));
    return {};
  }
  BEX_TRY(check_maximums(o, name));
  // Amounts near the 64-bit limit could overflow a plain addition, so money::Sum hands back its
  // total as a result that can fail.
  money::Sum total;
  for (auto amount : deductions) total += amount;
  BEX_ASSIGN(auto deducted, total.value());
  // With the all-zero case gone, this also keeps a stored opening's gross above zero: any
  // deduction against zero gross fails here.
  if (deducted > o.gross_cents) return invalid(name + "'s deductions add up to more than their gross pay.");
  BEX_TRY(conn.execute(
      "INSERT INTO payroll_openings (employee_id, year, through_date, gross_cents, cpp_cents, cpp2_cents, ei_cents, "
      "federal_tax_cents, provincial_tax_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "ON CONFLICT (employee_id, year) DO UPDATE SET through_date = excluded.through_date, "
      "gross_cents = excluded.gross_cents, cpp_cents = excluded.cpp_cents, cpp2_cents = excluded.cpp2_cents, "
      "ei_cents = excluded.ei_cents, federal_tax_cents = excluded.federal_tax_cents, "
      "provincial_tax_cents = excluded.provincial_tax_cents",
      o.employee_id, o.year, o.through_date, o.gross_cents, o.cpp_cents, o.cpp2_cents, o.ei_cents, o.federal_tax_cents,
      o.provincial_tax_cents));
  return {};
}

// The employee is loaded only so that a failed lookup stops the change. The amount belongs to no
// year, so has_runs() is not consulted.
Status set_vacation_owed(db::Connection& conn, std::int64_t employee_id, std::int64_t owed_cents) {
  BEX_TRY(employees::get(conn, employee_id));
  if (owed_cents < 0) return invalid("Vacation pay owed can't be negative.");
  if (owed_cents == 0) {
    BEX_TRY(conn.execute("DELETE FROM payroll_opening_vacation WHERE employee_id = ?1", employee_id));
    return {};
  }
  BEX_TRY(
      conn.execute("INSERT INTO payroll_opening_vacation (employee_id, owed_cents) VALUES (?1, ?2) "
                   "ON CONFLICT (employee_id) DO UPDATE SET owed_cents = excluded.owed_cents",
                   employee_id, owed_cents));
  return {};
}

// Vacation owed is the same whichever year is asked for; the opening and the lock are the year's
// own.
Result<std::vector<OpeningRow>> list(db::Connection& conn, std::int32_t year) {
  BEX_ASSIGN(auto employees, employees::list(conn));
  std::vector<OpeningRow> rows;
  rows.reserve(employees.size());
  for (const auto& e : employees) {
    OpeningRow row{*e.id, runs::full_name(e)};
    BEX_ASSIGN(row.opening, get(conn, *e.id, year));
    BEX_ASSIGN(row.vacation_owed_cents, vacation_owed(conn, *e.id));
    BEX_ASSIGN(row.locked, has_runs(conn, *e.id, year));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace payroll::opening
