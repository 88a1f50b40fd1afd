#pragma once
// Monthly source-deduction remittances: what the posted pay runs of each month of pay dates
// owe the Receiver General, and the one journal entry that records a month's payment. A
// recorded month is final; the pay-run void refuses runs paid in it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace payroll::runs {

// One month of a year's summary, recomputed on every request. CPP and EI hold the employee
// deductions and the employer's share together.
struct RemittanceMonth {
  std::string month;  // YYYY-MM of the pay dates
  std::int64_t gross_cents = 0;
  std::int64_t employees_last_period = 0;  // stubs with pay on the month's latest pay date
  std::int64_t cpp_cents = 0;
  std::int64_t ei_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t total_cents = 0;
  std::string due_date;
  std::optional<std::string> paid_date;
};

// The months of the year with at least one stub on an effective run, oldest first; months
// without posted payroll are left out.
Result<std::vector<RemittanceMonth>> remittances(db::Connection& conn, std::int32_t year);

// The 15th of the month after a "YYYY-MM" month.
std::string due_date(std::string_view month);

// Records the month's remittance from its recomputed figures and answers the journal entry's
// id. Opens and commits its own transaction.
Result<std::int64_t> record_remittance(db::Connection& conn, std::string_view month, std::string_view paid_date);

}  // namespace payroll::runs
