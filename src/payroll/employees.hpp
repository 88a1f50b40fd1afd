#pragma once
// Employee records: what payroll needs to pay one person and report on them. Employees are
// never deleted; a termination date marks a former employee.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace payroll {

// Money in cents, hours in hundredths, rates in basis points, dates as YYYY-MM-DD.
struct Employee {
  std::optional<std::int64_t> id;  // none: a new employee
  std::string first_name;
  std::string last_name;
  std::optional<std::string> sin;  // 9 digits; never logged or put in a message
  std::optional<std::string> birth_date;
  std::string hire_date;
  std::optional<std::string> termination_date;
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> address_province;  // home province, which may differ from `province`
  std::optional<std::string> postal_code;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::string province;             // of employment: NS, NB, PE or NL
  std::string pay_frequency;        // weekly, biweekly, semimonthly, monthly
  std::string pay_type;             // hourly, salary
  std::int64_t pay_rate_cents = 0;  // hourly rate or annual salary
  std::int64_t default_hours = 0;
  std::optional<std::int64_t> federal_claim_cents;     // none: the basic personal amount
  std::optional<std::int64_t> provincial_claim_cents;  // none: the basic personal amount
  std::optional<std::int64_t> vacation_rate_bp;        // none: the provincial minimum
  std::string vacation_pay_mode;                       // each_pay, accrue, time_off
  bool cpp_exempt = false;
  bool ei_exempt = false;
  std::int64_t dental_benefits_code = 1;  // T4 box 45, 1 to 5
  std::optional<std::string> occupation;
  std::int64_t extra_tax_cents = 0;
  std::int64_t held_cents = 0;  // held back from every pay
  std::string held_note;
};

}  // namespace payroll

namespace payroll::employees {

// Cleans and checks the record, then writes all its fields in one statement; answers the id.
Result<std::int64_t> save(db::Connection& conn, Employee employee);
Result<Employee> get(db::Connection& conn, std::int64_t id);
// Current employees first, then former ones; each group by last then first name, byte order.
Result<std::vector<Employee>> list(db::Connection& conn);
// One row of the 30 employee columns, in the order get and list select them.
Result<Employee> from_row(const db::Statement& row);

}  // namespace payroll::employees
