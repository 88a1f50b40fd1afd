#include "payroll/records_json.hpp"

#include "json/write.hpp"

namespace payroll::runs {

Json to_json(const RemittanceMonth& m) {
  return json_write::Record(9)
      .add("month", m.month)
      .add("grossCents", m.gross_cents)
      .add("employeesLastPeriod", m.employees_last_period)
      .add("cppCents", m.cpp_cents)
      .add("eiCents", m.ei_cents)
      .add("taxCents", m.tax_cents)
      .add("totalCents", m.total_cents)
      .add("dueDate", m.due_date)
      .add("paidDate", m.paid_date);
}

}  // namespace payroll::runs
