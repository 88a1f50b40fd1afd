#pragma once
// Pay runs: a draft run with one stub per employee, recalculated after every change, posted as
// one journal entry and corrected only by voiding it. Money in cents, hours in hundredths.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "payroll/employees.hpp"
#include "payroll/rates.hpp"

namespace payroll::runs {

// The sixteen money columns of a stub, in the order they are read, summed and written.
inline constexpr std::string_view amount_columns =
    "gross_cents, vacation_pay_cents, vacation_accrued_cents, vacation_payout_cents, cpp_cents, "
    "cpp2_cents, ei_cents, federal_tax_cents, provincial_tax_cents, net_cents, employer_cpp_cents, "
    "employer_cpp2_cents, employer_ei_cents, extra_tax_cents, held_cents, held_returned_cents";

struct Amounts {
  std::int64_t gross_cents = 0;
  std::int64_t vacation_pay_cents = 0;
  std::int64_t vacation_accrued_cents = 0;
  std::int64_t vacation_payout_cents = 0;
  std::int64_t cpp_cents = 0;
  std::int64_t cpp2_cents = 0;
  std::int64_t ei_cents = 0;
  std::int64_t federal_tax_cents = 0;
  std::int64_t provincial_tax_cents = 0;
  std::int64_t net_cents = 0;
  std::int64_t employer_cpp_cents = 0;
  std::int64_t employer_cpp2_cents = 0;
  std::int64_t employer_ei_cents = 0;
  std::int64_t extra_tax_cents = 0;
  std::int64_t held_cents = 0;
  std::int64_t held_returned_cents = 0;

  std::array<std::int64_t*, 16> fields();
  std::array<const std::int64_t*, 16> fields() const;
  // The 16 columns beginning at `first`.
  static Amounts from_row(const db::Statement& row, int first);
  // Field by field, refusing an overflow.
  Status add(const Amounts& other);
};

struct RunRow {
  std::int64_t id = 0;
  std::string pay_frequency;
  std::string period_start;
  std::string period_end;
  std::string pay_date;
  std::string status;
};

struct NewPayRun {
  std::string pay_frequency;
  std::string period_start;
  std::string period_end;
  std::string pay_date;
};

struct StubLine {
  std::string kind;
  std::string description;
  std::optional<std::int64_t> hours;
  std::optional<std::int64_t> rate_cents;
  std::int64_t amount_cents = 0;
  std::optional<bool> vacationable;
};

struct PayRun {
  std::int64_t id = 0;
  std::string pay_frequency;
  std::string period_start;
  std::string period_end;
  std::string pay_date;
  std::string status;  // draft, posted or voided
  std::int64_t employee_count = 0;
  std::int64_t gross_cents = 0;
  std::int64_t net_cents = 0;
};

// A hold not yet fully given back.
struct OutstandingHold {
  std::string pay_date;
  std::string note;
  std::optional<std::string> until;
  std::int64_t held_cents = 0;
  std::int64_t remaining_cents = 0;  // always above 0
};

struct PayStub {
  std::int64_t id = 0;
  std::int64_t employee_id = 0;
  std::string employee_name;
  std::string pay_type;
  std::int64_t pay_rate_cents = 0;
  std::string vacation_pay_mode;
  std::int64_t vacation_rate_bp = 0;
  std::string province_name;
  std::vector<StubLine> lines;
  Amounts current;
  Amounts ytd;
  std::int64_t vacation_balance_cents = 0;
  std::int64_t extra_tax_requested_cents = 0;
  std::string held_note;
  std::optional<std::string> held_until;
  std::int64_t held_balance_cents = 0;
  std::vector<OutstandingHold> held_outstanding;
  std::int64_t usual_held_cents = 0;
  std::string usual_held_note;
};

struct OvertimeRule {
  std::string province;
  std::int64_t after_weekly_hours = 0;
  bool on_regular_wage = false;
};

struct PayRunDetail {
  PayRun run;
  std::vector<PayStub> stubs;
  Amounts totals;
  std::vector<OvertimeRule> overtime;
};

// Draft operations. Each X opens its own transaction around X_in; X_in runs inside the
// caller's, so a command can read its answer before the change commits.
Result<std::int64_t> create(db::Connection& conn, const NewPayRun& run);
Status add_employee_in(db::Connection& conn, std::int64_t run_id, std::int64_t employee_id);
Status add_employee(db::Connection& conn, std::int64_t run_id, std::int64_t employee_id);
Status remove_stub_in(db::Connection& conn, std::int64_t stub_id);
Status remove_stub(db::Connection& conn, std::int64_t stub_id);
Status set_stub_lines_in(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines);
Status set_stub_lines(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines);
Status set_stub_extra_tax_in(db::Connection& conn, std::int64_t stub_id, std::int64_t extra_tax_cents);
Status set_stub_extra_tax(db::Connection& conn, std::int64_t stub_id, std::int64_t extra_tax_cents);
Status delete_run(db::Connection& conn, std::int64_t run_id);

// Shared readers and writers; they run inside the caller's transaction, if any.
Status add_stub(db::Connection& conn, const RunRow& run, const Employee& employee);
Result<RunRow> load_run(db::Connection& conn, std::int64_t run_id);
Result<RunRow> load_draft(db::Connection& conn, std::int64_t run_id);
Result<std::int64_t> stub_run_id(db::Connection& conn, std::int64_t stub_id);
Result<std::vector<StubLine>> load_lines(db::Connection& conn, std::int64_t stub_id);
Status insert_lines(db::Connection& conn, std::int64_t stub_id, const std::vector<StubLine>& lines);
std::string summed_columns(std::string_view prefix);
std::string prefixed_columns(std::string_view prefix);

// Recalculation.
Status recalculate_stub(db::Connection& conn, const RunRow& run, std::int64_t stub_id, const Employee& employee);
Status recalculate_run(db::Connection& conn, std::int64_t run_id);
Result<Amounts> ytd_before(db::Connection& conn, std::int64_t employee_id, std::string_view pay_date,
                           std::int64_t run_id);
Result<std::int64_t> vacation_balance_before(db::Connection& conn, std::int64_t employee_id, std::int64_t run_id);
std::int64_t vacation_rate_bp(const Employee& employee, const rates::ProvinceRates& entry, std::string_view pay_date);
std::int64_t to_cents(const Decimal& dollars);
std::string format_rate(std::int64_t basis_points);

// Reading.
Result<std::vector<PayRun>> list(db::Connection& conn);
Result<PayRunDetail> get(db::Connection& conn, std::int64_t run_id);

// Posting and voiding.
Result<std::int64_t> post_in(db::Connection& conn, std::int64_t run_id);
Result<std::int64_t> post(db::Connection& conn, std::int64_t run_id);
Status void_in(db::Connection& conn, std::int64_t run_id);
Status void_run(db::Connection& conn, std::int64_t run_id);

}  // namespace payroll::runs
