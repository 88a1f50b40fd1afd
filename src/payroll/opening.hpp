#pragma once
// Payroll openings: the year-to-date pay and deductions of an employee paid elsewhere earlier in
// the year, and the vacation pay owed at the switch. They count in pay-stub year-to-date figures,
// the year's CPP and EI maximums and the T4s, and post nothing. An opening is locked once a pay
// run of its year with a stub for the employee is posted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "decimal.hpp"
#include "error.hpp"

namespace payroll::opening {

// The employee's own deductions; the employer's share is not kept.
struct OpeningYtd {
  std::int64_t employee_id = 0;
  std::int32_t year = 0;
  std::string through_date;  // the last pay date the amounts cover
  std::int64_t gross_cents = 0;
  std::int64_t cpp_cents = 0;
  std::int64_t cpp2_cents = 0;
  std::int64_t ei_cents = 0;
  std::int64_t federal_tax_cents = 0;
  std::int64_t provincial_tax_cents = 0;
};

struct OpeningRow {
  std::int64_t employee_id = 0;
  std::string employee_name;
  std::optional<OpeningYtd> opening;
  std::int64_t vacation_owed_cents = 0;
  bool locked = false;
};

Result<std::optional<OpeningYtd>> get(db::Connection& conn, std::int64_t employee_id, std::int32_t year);
// 0 when nothing is owed.
Result<std::int64_t> vacation_owed(db::Connection& conn, std::int64_t employee_id);
// Employees with an opening of the year that has gross pay, in the order stored.
Result<std::vector<std::int64_t>> employees_with(db::Connection& conn, std::int32_t year);
// Whether a posted pay run paid in the year has a stub for the employee, whatever its pay.
Result<bool> has_runs(db::Connection& conn, std::int64_t employee_id, std::int32_t year);
// Dollars as cents, halves to the even neighbour; a figure beyond 64 bits of cents is refused.
Result<std::int64_t> to_cents(const Decimal& dollars);

// Checks, then stores, replaces or (all amounts zero) deletes the opening. Runs in the
// caller's transaction.
Status save(db::Connection& conn, const OpeningYtd& opening);
// Stores, replaces or (zero) clears the vacation owed. Runs in the caller's transaction.
Status set_vacation_owed(db::Connection& conn, std::int64_t employee_id, std::int64_t owed_cents);
// One row per employee, in the employee list's order, terminated employees included.
Result<std::vector<OpeningRow>> list(db::Connection& conn, std::int32_t year);

}  // namespace payroll::opening
