// Reading pay runs back: the list, and one run with every figure its page and stubs show.
#include "money.hpp"
#include "payroll/held.hpp"
#include "payroll/run_support.hpp"
#include "payroll/runs.hpp"

namespace payroll::runs {
namespace {

// The left join keeps runs without stubs, for which count(s.id) is 0 and the sums fall back to 0.
// Callers append their own clauses, which must include GROUP BY r.id, and 'voided' takes
// precedence over the stored status.
constexpr std::string_view run_query =
    "SELECT r.id, r.pay_frequency, r.period_start, r.period_end, r.pay_date, "
    "CASE WHEN r.voided_at IS NOT NULL THEN 'voided' ELSE r.status END, count(s.id), "
    "COALESCE(SUM(s.gross_cents), 0), COALESCE(SUM(s.net_cents), 0) "
    "FROM pay_runs r LEFT JOIN pay_stubs s ON s.pay_run_id = r.id ";

// Reads by position, so the column order of run_query and the member order of PayRun must change
// together.
PayRun run_from_row(const db::Statement& row) {
  return PayRun{row.int64(0), row.text(1),  row.text(2),  row.text(3), row.text(4),
                row.text(5),  row.int64(6), row.int64(7), row.int64(8)};
}

}  // namespace

// This order is the contract with the SQL column lists: from_row stores column first + i in field
// i. A new amount must take the same place in both, and the count of 16 must follow. The pointers
// refer to this object and are valid only while it lives.
std::array<std::int64_t*, 16> Amounts::fields() {
  return {&gross_cents,
          &vacation_pay_cents,
          &vacation_accrued_cents,
          &vacation_payout_cents,
          &cpp_cents,
          &cpp2_cents,
          &ei_cents,
          &federal_tax_cents,
          &provincial_tax_cents,
          &net_cents,
          &employer_cpp_cents,
          &employer_cpp2_cents,
          &employer_ei_cents,
          &extra_tax_cents,
          &held_cents,
          &held_returned_cents};
}

std::array<const std::int64_t*, 16> Amounts::fields() const {
  // The cast lets the const overload reuse the one field list. Nothing is written through these
  // pointers, and callers receive them as pointers to const.
  auto mutable_fields = const_cast<Amounts*>(this)->fields();
  std::array<const std::int64_t*, 16> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = mutable_fields[i];
  return out;
}

Amounts Amounts::from_row(const db::Statement& row, int first) {
  Amounts a;
  auto f = a.fields();
  for (int i = 0; i < 16; ++i) *f[i] = row.int64(first + i);
  return a;
}

Status Amounts::add(const Amounts& other) {
  // Works on a copy and assigns it back only at the end, so an overflow in a later field leaves
  // this object unchanged.
  Amounts sum = *this;
  auto mine = sum.fields();
  auto theirs = other.fields();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    BEX_ASSIGN(*mine[i], money::add(*mine[i], *theirs[i]));
  }
  *this = sum;
  return {};
}

Result<std::vector<PayRun>> list(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare(std::string(run_query) + "GROUP BY r.id ORDER BY r.pay_date DESC, r.id DESC"));
  auto runs = stmt.collect(run_from_row);
  // SQLite's integer SUM reports overflow as an error while rows are being read, so the failure
  // appears here and not at prepare.
  if (!runs) return fail(sql_sum_error(runs.error()));
  return runs;
}

Result<PayRunDetail> get(db::Connection& conn, std::int64_t run_id) {
  // With GROUP BY, an unknown id yields no row at all; without it the aggregate would return one
  // row of nulls and the check below would never fire.
  BEX_ASSIGN(auto run_stmt, conn.query(std::string(run_query) + "WHERE r.id = ?1 GROUP BY r.id", run_id));
  auto found = run_stmt.step();
  if (!found) return fail(sql_sum_error(found.error()));
  if (!*found) return invalid("Pay run not found.");
  PayRunDetail detail;
  detail.run = run_from_row(run_stmt);
  BEX_ASSIGN(const rates::TaxYear* year, rates::for_pay_date(detail.run.pay_date));

  BEX_ASSIGN(auto stmt, conn.query("SELECT s.id, s.employee_id, s.extra_tax_requested_cents, s.held_note, "
                                   "s.held_until, " +
                                       prefixed_columns("s.") +
                                       " FROM pay_stubs s JOIN employees e ON e.id = s.employee_id "
                                       "WHERE s.pay_run_id = ?1 ORDER BY e.last_name, e.first_name",
                                   run_id));
  BEX_TRY(stmt.each([&](db::Statement& row) -> Status {
    PayStub stub;
    stub.id = row.int64(0);
    stub.employee_id = row.int64(1);
    stub.extra_tax_requested_cents = row.int64(2);
    stub.held_note = row.text(3);
    stub.held_until = row.optional_text(4);
    // The amounts begin at column 5, after the five columns named in the SELECT.
    stub.current = Amounts::from_row(row, 5);
    // Pay type, rate, province and vacation mode are taken from the employee record, while the
    // amounts come from the stored stub.
    BEX_ASSIGN(auto employee, employees::get(conn, stub.employee_id));
    BEX_ASSIGN(const rates::ProvinceRates* entry, year->province(employee.province, detail.run.pay_date));
    // Each province's overtime rule is listed once, in the order its first stub appears.
    bool listed = false;
    for (const auto& rule : detail.overtime) listed = listed || rule.province == entry->name;
    if (!listed)
      detail.overtime.push_back({std::string(entry->name),
                                 static_cast<std::int64_t>(entry->overtime_after_weekly_hours),
                                 entry->overtime_on_regular_wage});
    BEX_ASSIGN(stub.ytd, ytd_before(conn, stub.employee_id, detail.run.pay_date, run_id));
    // Year to date includes this run: 300000 before and 100000 now shows 400000.
    BEX_TRY(stub.ytd.add(stub.current));
    BEX_ASSIGN(auto vacation_before, vacation_balance_before(conn, stub.employee_id, run_id));
    money::Sum vacation;
    vacation += vacation_before;
    vacation += stub.current.vacation_accrued_cents;
    vacation -= stub.current.vacation_payout_cents;
    BEX_ASSIGN(stub.vacation_balance_cents, vacation.value());
    stub.employee_name = full_name(employee);
    stub.pay_type = employee.pay_type;
    stub.pay_rate_cents = employee.pay_rate_cents;
    stub.vacation_pay_mode = employee.vacation_pay_mode;
    stub.vacation_rate_bp = vacation_rate_bp(employee, *entry, detail.run.pay_date);
    stub.province_name = std::string(entry->name);
    BEX_ASSIGN(stub.lines, load_lines(conn, stub.id));
    // One reading of the held-pay events gives both the balance and the outstanding holds.
    BEX_ASSIGN(auto held_events, held::events(conn, stub.employee_id, run_id, false));
    BEX_ASSIGN(auto held_before, held::outstanding_from(held_events));
    money::Sum held_balance;
    held_balance += held_before.balance;
    held_balance += stub.current.held_cents;
    held_balance -= stub.current.held_returned_cents;
    // The balance includes what this run holds and returns, whereas the list of outstanding holds
    // below is passed on without this run's figures.
    BEX_ASSIGN(stub.held_balance_cents, held_balance.value());
    stub.held_outstanding = std::move(held_before.holds);
    stub.usual_held_cents = employee.held_cents;
    stub.usual_held_note = employee.held_note;
    // The totals must be added before the stub is moved into the list.
    BEX_TRY(detail.totals.add(stub.current));
    detail.stubs.push_back(std::move(stub));
    return {};
  }));
  return detail;
}

}  // namespace payroll::runs
