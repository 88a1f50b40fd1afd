/*
 * Stores records of employment and works out the figures needed to fill one in. Suggested values
 * come from defaults, save checks a record and then inserts or updates it, and worksheet loads a
 * stored one and computes its figures afresh from the effective pay runs. The worksheet walks back
 * one pay period at a time from the final period's end, with previous_period_end giving each step.
 * Dates are YYYY-MM-DD text, so comparing them as text puts them in calendar order.
 */
#include "payroll/roe.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "db/rows.hpp"
#include "ledger/format.hpp"
#include "money.hpp"
#include "payroll/run_support.hpp"
#include "text/unicode.hpp"

namespace payroll::roe {
namespace {

// Callers append their own WHERE after the trailing space. from_row reads these columns by
// position, so the order here and there must agree.
constexpr std::string_view columns =
    "SELECT id, employee_id, reason_code, first_day_worked, last_day_paid, final_period_end, expected_recall, "
    "contact_name, contact_phone, serial_number FROM roes ";

// A valid reason is a single capital letter from this set.
constexpr std::string_view reason_codes = "ABDEFGHJKMNPZ";

// Stubs of the employee on effective runs whose period ends in (?2, ?3].
constexpr std::string_view in_period =
    "FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
    "WHERE s.employee_id = ?1 AND r.period_end > ?2 AND r.period_end <= ?3";

// How far back the worksheet goes for one pay frequency. More periods are listed than are summed,
// so earnings stop counting before hours do.
struct Limits {
  std::uint32_t listed;  // most periods listed for hours (15A)
  std::uint32_t summed;  // periods summed for earnings (15B)
};

Limits limits_for(std::string_view frequency) {
  if (frequency == "weekly") return {53, 27};
  if (frequency == "biweekly") return {27, 14};
  if (frequency == "semimonthly") return {25, 13};
  // Monthly pay ends up here, and so does a frequency that isn't one of the three above.
  return {13, 7};
}

// Answers the first column of the first row. No row and a NULL both come back as no value, which
// matters because MAX or MIN over no stubs still gives one row holding NULL.
Result<std::optional<std::string>> optional_text_of(db::Connection& conn, std::string_view sql, std::int64_t id,
                                                    const std::optional<std::string>& date = std::nullopt) {
  BEX_ASSIGN(auto stmt, date ? db::rows::bound(conn, sql, id, *date) : db::rows::bound(conn, sql, id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return std::optional<std::string>();
  return db::rows::optional_text(stmt, 0);
}

// Binds the three parameters in_period expects: the start date is itself excluded and the end date
// included.
Result<std::int64_t> sum_of(db::Connection& conn, const std::string& sql, std::int64_t employee_id,
                            const std::string& after, const std::string& through) {
  auto sum = db::rows::aggregate(conn, sql, employee_id, after, through);
  if (!sum) return fail(runs::sql_sum_error(sum.error()));
  return sum;
}

Result<bool> is_date(db::Connection& conn, const std::string& text) { return db::is_valid_date(conn, text); }

// Stops at the first problem and answers its message. An employee that can't be loaded is refused
// before the fields are looked at.
Status check(db::Connection& conn, const Roe& roe) {
  BEX_TRY(employees::get(conn, roe.employee_id));
  // The length is tested first, so the first character isn't read from an empty code, and a longer
  // code isn't accepted for its first letter.
  if (roe.reason_code.size() != 1 || reason_codes.find(roe.reason_code[0]) == std::string_view::npos)
    return invalid("Choose the reason for issuing the ROE.");
  for (const auto* date : {&roe.first_day_worked, &roe.last_day_paid, &roe.final_period_end}) {
    BEX_ASSIGN(bool valid, is_date(conn, *date));
    if (!valid) return invalid("Enter valid dates for the first day worked, last day paid and final pay period.");
  }
  // Comparing as text is sound here because the dates were validated just above. Working a single
  // day, with both dates equal, passes.
  if (roe.first_day_worked > roe.last_day_paid)
    return invalid("The last day paid can't be before the first day worked.");
  if (roe.final_period_end < roe.last_day_paid)
    return invalid("The final pay period must end on or after the last day paid.");
  // This field holds either one of two fixed words or a date, so only other text has to be a valid
  // date.
  if (roe.expected_recall != "unknown" && roe.expected_recall != "not_returning") {
    BEX_ASSIGN(bool valid, is_date(conn, roe.expected_recall));
    if (!valid) return invalid("Enter the expected recall date, or choose unknown or not returning.");
  }
  return {};
}

// Warnings advise and don't block the worksheet. The worksheet's ROE, employee and periods must be
// filled in before the call, as they are read here.
Result<std::vector<std::string>> warnings_for(db::Connection& conn, const RoeWorksheet& w, std::int64_t vacation_owed) {
  std::vector<std::string> out;
  if (w.employee.ei_exempt) out.push_back("This employee isn't insurable for EI, so an ROE usually isn't needed.");
  if (vacation_owed > 0)
    out.push_back(ledger::format_cents(vacation_owed) +
                  " of accrued vacation pay is still owed. Provincial employment standards require it to be paid "
                  "when employment ends: add a vacation payout to a final pay run, then come back to this ROE.");
  if (!w.employee.sin) out.push_back("Add the employee's SIN (block 8).");
  // One period with earnings and zero hours is enough for the warning, which appears once however
  // many there are.
  bool unhoured = std::any_of(w.periods.begin(), w.periods.end(),
                              [](const RoePeriod& p) { return p.earnings_cents > 0 && p.hours == 0; });
  if (unhoured)
    out.push_back(
        "Some pay periods have earnings but no hours. Enter the hours for salaried pay (or set usual hours on the "
        "employee) so block 15A is right.");
  // Reads pay_runs itself, since the figures count effective runs. Drafts ending after the final
  // period don't matter to this ROE and aren't counted.
  BEX_ASSIGN(auto drafts, db::rows::aggregate(conn,
                                              "SELECT count(*) FROM pay_stubs s JOIN pay_runs r ON r.id = s.pay_run_id "
                                              "WHERE s.employee_id = ?1 AND r.status = 'draft' AND r.period_end <= ?2",
                                              w.roe.employee_id, w.roe.final_period_end));
  if (drafts > 0) out.push_back("A draft pay run for this employee isn't included. Post it first.");
  return out;
}

}  // namespace

Result<Roe> from_row(const db::Statement& row) {
  Roe r;
  BEX_ASSIGN(r.id, db::rows::optional_int64(row, 0));
  BEX_ASSIGN(r.employee_id, db::rows::int64(row, 1));
  // Listed in column order, from column 2 to column 8, to match the i + 2 in the loop: reason_code
  // is column 2 and contact_phone column 8.
  std::string* texts[] = {&r.reason_code,     &r.first_day_worked, &r.last_day_paid, &r.final_period_end,
                          &r.expected_recall, &r.contact_name,     &r.contact_phone};
  for (int i = 0; i < 7; ++i) {
    BEX_ASSIGN(*texts[i], db::rows::text(row, i + 2));
  }
  BEX_ASSIGN(r.serial_number, db::rows::optional_text(row, 9));
  return r;
}

// Answers the end of the period before the one ending on period_end, which is also the day before
// that period starts. Weekly, 2024-03-15 gives 2024-03-08. Monthly, a month end goes to the
// previous month end, 2024-04-30 to 2024-03-31, and another day keeps its number, 2024-04-20 to
// 2024-03-20.
Result<std::string> previous_period_end(db::Connection& conn, std::string_view pay_frequency,
                                        std::string_view period_end) {
  std::string_view sql;
  if (pay_frequency == "weekly") {
    sql = "SELECT date(?1, '-7 days')";
  } else if (pay_frequency == "biweekly") {
    sql = "SELECT date(?1, '-14 days')";
  } else if (pay_frequency == "semimonthly") {
    // Half months end on the 15th and on the last day: 2024-03-15 gives 2024-02-29, and 2024-03-31
    // gives 2024-03-15.
    sql =
        "SELECT CASE WHEN CAST(strftime('%d', ?1) AS INTEGER) <= 15 THEN date(?1, 'start of month', '-1 day') "
        "ELSE date(?1, 'start of month', '+14 days') END";
  } else {
    // SQLite's month step carries days past the end of a shorter month (03-30 gives 03-02).
    sql =
        "SELECT CASE WHEN date(?1, '+1 day') = date(?1, '+1 day', 'start of month') "
        "THEN date(?1, 'start of month', '-1 day') ELSE date(?1, '-1 month') END";
  }
  BEX_ASSIGN(auto stmt, db::rows::bound(conn, sql, period_end));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return fail(db::Connection::no_rows());
  BEX_ASSIGN(auto date, db::rows::optional_text(stmt, 0));
  // SQLite's date functions answer NULL for text they can't read as a date, so a bad period_end is
  // caught here.
  if (!date) return invalid("Enter a valid date (YYYY-MM-DD).");
  return *date;
}

Result<std::vector<Roe>> list(db::Connection& conn, std::int64_t employee_id) {
  BEX_ASSIGN(
      auto stmt,
      db::rows::bound(conn, std::string(columns) + "WHERE employee_id = ?1 ORDER BY last_day_paid DESC", employee_id));
  return db::rows::read_all<Roe>(stmt, from_row);
}

// Proposes a new ROE without saving it; with no id set, a later save inserts it.
Result<Roe> defaults(db::Connection& conn, std::int64_t employee_id) {
  BEX_ASSIGN(auto employee, employees::get(conn, employee_id));
  std::string last_day_paid;
  if (employee.termination_date) {
    last_day_paid = *employee.termination_date;
  } else {
    BEX_ASSIGN(auto latest, optional_text_of(conn,
                                             "SELECT MAX(r.period_end) FROM pay_stubs s JOIN effective_pay_runs r "
                                             "ON r.id = s.pay_run_id WHERE s.employee_id = ?1",
                                             employee_id));
    // Without a termination date the latest effective period end stands in, and without stubs the
    // hire date.
    last_day_paid = latest.value_or(employee.hire_date);
  }
  // The last day paid may fall inside a period, so the first period end on or after it is taken:
  // 2024-03-06 in a period ending 2024-03-09 gives 2024-03-09. With no such period the last day
  // paid serves for both.
  BEX_ASSIGN(auto final_end, optional_text_of(conn,
                                              "SELECT MIN(r.period_end) FROM pay_stubs s JOIN effective_pay_runs r "
                                              "ON r.id = s.pay_run_id WHERE s.employee_id = ?1 AND r.period_end >= ?2",
                                              employee_id, last_day_paid));
  Roe roe;
  roe.employee_id = employee_id;
  roe.reason_code = "E";
  roe.first_day_worked = employee.hire_date;
  roe.final_period_end = final_end.value_or(last_day_paid);
  // Moved from last, because the line above may still need the text.
  roe.last_day_paid = std::move(last_day_paid);
  roe.expected_recall = "not_returning";
  return roe;
}

// Checks first, then tidies a copy; the trimming touches just the contact and serial fields, which
// check doesn't look at. Answers the id of the row saved.
Result<std::int64_t> save(db::Connection& conn, const Roe& input) {
  BEX_TRY(check(conn, input));
  Roe roe = input;
  roe.contact_name = text::trim_white_space(roe.contact_name);
  roe.contact_phone = text::trim_white_space(roe.contact_phone);
  if (roe.serial_number) {
    roe.serial_number = text::trim_white_space(*roe.serial_number);
    // A serial number of nothing but white space is stored as none.
    if (roe.serial_number->empty()) roe.serial_number.reset();
  }
  if (roe.id) {
    BEX_ASSIGN(
        int changed,
        conn.execute("UPDATE roes SET employee_id = ?1, reason_code = ?2, first_day_worked = ?3, "
                     "last_day_paid = ?4, final_period_end = ?5, expected_recall = ?6, contact_name = ?7, "
                     "contact_phone = ?8, serial_number = ?9 WHERE id = ?10",
                     roe.employee_id, roe.reason_code, roe.first_day_worked, roe.last_day_paid, roe.final_period_end,
                     roe.expected_recall, roe.contact_name, roe.contact_phone, roe.serial_number, *roe.id));
    // An id not on file would otherwise answer success for a save that kept nothing.
    if (changed == 0) return invalid("ROE not found.");
    return *roe.id;
  }
  BEX_TRY(
      conn.execute("INSERT INTO roes (employee_id, reason_code, first_day_worked, last_day_paid, "
                   "final_period_end, expected_recall, contact_name, contact_phone, serial_number) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                   roe.employee_id, roe.reason_code, roe.first_day_worked, roe.last_day_paid, roe.final_period_end,
                   roe.expected_recall, roe.contact_name, roe.contact_phone, roe.serial_number));
  // Must follow the insert directly, as another insert on this connection would change the answer.
  return conn.last_insert_rowid();
}

// Deleting an id that isn't on file succeeds and changes nothing.
Status remove(db::Connection& conn, std::int64_t id) {
  BEX_TRY(conn.execute("DELETE FROM roes WHERE id = ?1", id));
  return {};
}

// Builds the figures on each call and stores none of them, so runs posted or voided since the last
// call are reflected.
Result<RoeWorksheet> worksheet(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto stored, db::rows::lookup(conn, std::string(columns) + "WHERE id = ?1", from_row, id));
  if (!stored) return invalid("ROE not found.");
  RoeWorksheet w;
  w.roe = std::move(*stored);
  BEX_ASSIGN(w.employee, employees::get(conn, w.roe.employee_id));
  const auto& frequency = w.employee.pay_frequency;
  auto limits = limits_for(frequency);
  const std::int64_t employee_id = w.roe.employee_id;

  // Hours and earnings are summed in separate subqueries because a stub has several lines: joined
  // together, a stub of 100000 cents with three lines would count as 300000.
  const std::string period_sums =
      "SELECT COALESCE((SELECT SUM(l.hours) FROM pay_stub_lines l JOIN pay_stubs s "
      "ON s.id = l.pay_stub_id JOIN effective_pay_runs r ON r.id = s.pay_run_id "
      "WHERE s.employee_id = ?1 AND r.period_end > ?2 AND r.period_end <= ?3), 0), "
      "COALESCE((SELECT SUM(s.gross_cents) " +
      std::string(in_period) + "), 0)";
  BEX_ASSIGN(auto sums, conn.prepare(period_sums));
  money::Sum total_hours, total_earnings;
  std::string end = w.roe.final_period_end;
  // Goes from the final period backwards until the listing limit is reached or the first day
  // worked is covered.
  while (w.periods.size() < limits.listed) {
    BEX_ASSIGN(auto previous, previous_period_end(conn, frequency, end));
    // The one prepared statement serves each period, and has to be reset before new dates are
    // bound.
    BEX_TRY(sums.reset());
    BEX_TRY(sums.bind_all(employee_id, previous, end));
    auto row = sums.step();
    if (!row) return fail(runs::sql_sum_error(row.error()));
    RoePeriod period{static_cast<std::uint32_t>(w.periods.size() + 1), end};
    BEX_ASSIGN(period.hours, db::rows::int64(sums, 0));
    BEX_ASSIGN(period.earnings_cents, db::rows::int64(sums, 1));
    total_hours += period.hours;
    // Biweekly, periods 1 to 14 add to the earnings, while 15 to 27 add hours alone.
    if (period.number <= limits.summed) total_earnings += period.earnings_cents;
    w.periods.push_back(std::move(period));
    // The previous end lies outside this period, so the test is strict: if it equals the first day
    // worked, one more period, ending on that day, is still listed.
    if (previous < w.roe.first_day_worked) break;  // this period holds the first day worked
    end = std::move(previous);
  }
  w.hours_periods = static_cast<std::uint32_t>(w.periods.size());
  // A short employment has fewer periods than the limit: 10 biweekly periods give 10 here, not 14.
  w.earnings_periods = std::min(limits.summed, w.hours_periods);
  BEX_ASSIGN(w.total_hours, total_hours.value());
  BEX_ASSIGN(w.total_earnings_cents, total_earnings.value());

  // The day before the final period starts, so the sum below takes in vacation paid out in that
  // period and not earlier payouts.
  BEX_ASSIGN(auto final_start, previous_period_end(conn, frequency, w.roe.final_period_end));
  BEX_ASSIGN(w.vacation_pay_cents,
             sum_of(conn, "SELECT COALESCE(SUM(s.vacation_payout_cents), 0) " + std::string(in_period), employee_id,
                    final_start, w.roe.final_period_end));
  // Accrued and paid out are summed apart: SQLite refuses an overflowing SUM, not a row's difference.
  const std::string all_stubs =
      "FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
      "WHERE s.employee_id = ?1";
  auto accrued =
      db::rows::aggregate(conn, "SELECT COALESCE(SUM(s.vacation_accrued_cents), 0) " + all_stubs, employee_id);
  if (!accrued) return fail(runs::sql_sum_error(accrued.error()));
  auto paid_out =
      db::rows::aggregate(conn, "SELECT COALESCE(SUM(s.vacation_payout_cents), 0) " + all_stubs, employee_id);
  if (!paid_out) return fail(runs::sql_sum_error(paid_out.error()));
  BEX_ASSIGN(auto still_owed, money::sub(*accrued, *paid_out));
  BEX_ASSIGN(w.warnings, warnings_for(conn, w, still_owed));

  // Due five days after the final period ends. For monthly pay the earlier of that and 16 days
  // after the last day paid counts: a period ending 2024-03-31 with a last day paid of 2024-03-08
  // gives 2024-03-24, not 2024-04-05.
  BEX_ASSIGN(auto due, db::rows::lookup(
                           conn,
                           "SELECT CASE WHEN ?3 THEN min(date(?1, '+5 days'), date(?2, '+16 days')) "
                           "ELSE date(?1, '+5 days') END",
                           [](const db::Statement& row) { return db::rows::text(row, 0); }, w.roe.final_period_end,
                           w.roe.last_day_paid, frequency == "monthly"));
  w.due_date = due.value_or("");
  return w;
}

}  // namespace payroll::roe
