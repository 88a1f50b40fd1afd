#pragma once
// The T4 return of a calendar year: one slip per employee paid in the year, the T4 Summary set
// against the remittances recorded for the year, and what to fix before filing. Computed on
// every request from the posted pay runs and the openings; nothing is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace payroll::t4 {

struct T4Slip {
  std::int64_t employee_id = 0;
  std::string last_name;   // upper-cased
  std::string first_name;  // upper-cased
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> address_province;
  std::optional<std::string> postal_code;
  std::string box10_province;
  std::string box12_sin;  // nine zeros when none is on file
  std::int64_t box14_income_cents = 0;
  std::int64_t box16_cpp_cents = 0;
  std::int64_t box16a_cpp2_cents = 0;
  std::int64_t box18_ei_cents = 0;
  std::int64_t box22_tax_cents = 0;
  std::int64_t box24_insurable_cents = 0;
  std::int64_t box26_pensionable_cents = 0;
  bool box28_cpp_exempt = false;
  bool box28_ei_exempt = false;
  std::int64_t box45_dental = 1;
  std::int64_t employer_cpp_cents = 0;
  std::int64_t employer_cpp2_cents = 0;
  std::int64_t employer_ei_cents = 0;
};

struct T4Summary {
  std::int32_t year = 0;
  std::string employer_name;
  std::optional<std::string> payroll_number;
  std::int64_t line14_income_cents = 0;
  std::int64_t line16_cpp_cents = 0;
  std::int64_t line16a_cpp2_cents = 0;
  std::int64_t line18_ei_cents = 0;
  std::int64_t line19_employer_ei_cents = 0;
  std::int64_t line22_tax_cents = 0;
  std::int64_t line27_employer_cpp_cents = 0;
  std::int64_t line27a_employer_cpp2_cents = 0;
  std::int64_t line80_total_deductions_cents = 0;
  std::int64_t line82_remitted_cents = 0;
  std::int64_t line84_overpayment_cents = 0;
  std::int64_t line86_balance_due_cents = 0;
  std::int64_t line88_slip_count = 0;
  std::string due_date;
};

struct T4Return {
  T4Summary summary;
  std::vector<T4Slip> slips;
  std::vector<std::string> warnings;
};

// One contribution to an employee's year: a posted stub, or the employee's opening.
struct StubRow {
  std::string pay_date;  // not consulted for an opening
  std::int64_t gross_cents = 0;
  std::int64_t cpp_cents = 0;
  std::int64_t cpp2_cents = 0;
  std::int64_t ei_cents = 0;
  std::int64_t tax_cents = 0;  // federal, provincial and extra together
  std::int64_t employer_cpp_cents = 0;
  std::int64_t employer_cpp2_cents = 0;
  std::int64_t employer_ei_cents = 0;
  bool opening = false;
};

// The employee's stubs on effective runs paid in the year, zero gross included, by pay date.
Result<std::vector<StubRow>> stubs_for(db::Connection& conn, std::int64_t employee_id, std::int32_t year);

Result<T4Return> build(db::Connection& conn, std::int32_t year);

}  // namespace payroll::t4
