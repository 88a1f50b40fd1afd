#pragma once
// Payroll: employees.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> save_employee(Context&, const Args&);
Result<Json> get_employee(Context&, const Args&);
Result<Json> list_employees(Context&, const Args&);

}  // namespace commands
