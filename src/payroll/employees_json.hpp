#pragma once
// The employee record as the command interface reads and writes it.
#include "json.hpp"
#include "json/read.hpp"
#include "payroll/employees.hpp"

namespace payroll {

// Missing optional keys are none; extraTaxCents and heldCents default to 0, heldNote to "".
json_read::Read<void> read_record(const Json& value, Employee& out);
// All 30 keys in their fixed order, none written as null.
Json to_json(const Employee& employee);

}  // namespace payroll
