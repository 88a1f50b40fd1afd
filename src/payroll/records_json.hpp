#pragma once
// The payroll records as the command interface reads and writes them, keys in their fixed order.
#include "json.hpp"
#include "json/read.hpp"
#include "payroll/remittances.hpp"

namespace payroll::runs {

Json to_json(const RemittanceMonth& month);

}  // namespace payroll::runs
