#pragma once
// Records of Employment: the employer's choices for one ROE are stored; the insurable hours and
// earnings by pay period, their totals, the final period's vacation pay and the due date are
// worked out from the posted pay runs each time the worksheet is asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "payroll/employees.hpp"

namespace payroll::roe {

// A serial number, given by ROE Web, marks the ROE as submitted.
struct Roe {
  std::optional<std::int64_t> id;
  std::int64_t employee_id = 0;
  std::string reason_code;
  std::string first_day_worked;
  std::string last_day_paid;
  std::string final_period_end;
  std::string expected_recall;  // a date, "unknown" or "not_returning"
  std::string contact_name;
  std::string contact_phone;
  std::optional<std::string> serial_number;
};

struct RoePeriod {
  std::uint32_t number = 0;  // 1 for the final pay period
  std::string period_end;
  std::int64_t hours = 0;  // hundredths
  std::int64_t earnings_cents = 0;
};

struct RoeWorksheet {
  Roe roe;
  Employee employee;
  std::int64_t total_hours = 0;
  std::uint32_t hours_periods = 0;
  std::int64_t total_earnings_cents = 0;
  std::uint32_t earnings_periods = 0;
  std::vector<RoePeriod> periods;  // newest first
  std::int64_t vacation_pay_cents = 0;
  std::string due_date;
  std::vector<std::string> warnings;
};

// The employee's ROEs, latest last day paid first.
Result<std::vector<Roe>> list(db::Connection& conn, std::int64_t employee_id);
// A new ROE proposed from the employee and the pay runs; not stored.
Result<Roe> defaults(db::Connection& conn, std::int64_t employee_id);
// Checks and stores; answers the ROE's id.
Result<std::int64_t> save(db::Connection& conn, const Roe& roe);
// Deleting an id not on file does nothing.
Status remove(db::Connection& conn, std::int64_t id);
Result<RoeWorksheet> worksheet(db::Connection& conn, std::int64_t id);
// The end of the pay period before the one ending on period_end, by SQLite's date arithmetic.
Result<std::string> previous_period_end(db::Connection& conn, std::string_view pay_frequency,
                                        std::string_view period_end);
// The ten columns of roes, id first.
Result<Roe> from_row(const db::Statement& row);

}  // namespace payroll::roe
