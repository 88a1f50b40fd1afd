#pragma once
// Small helpers the pay-run files share.
#include <string>

#include "error.hpp"
#include "money.hpp"
#include "payroll/employees.hpp"

namespace payroll::runs {

// First name, a space, last name: how messages and stubs name an employee.
inline std::string full_name(const Employee& e) { return e.first_name + " " + e.last_name; }

// A sum taken in SQL that overflowed ("integer overflow") is refused as money too large.
inline Error sql_sum_error(Error e) {
  if (e.kind() == Error::Kind::Database && e.message().find("integer overflow") != std::string::npos)
    return money::too_large();
  return e;
}

}  // namespace payroll::runs
