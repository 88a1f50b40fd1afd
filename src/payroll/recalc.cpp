// Turning a stub's lines into its stored figures, and the figures before a pay that it rests on.
#include "ledger/format.hpp"
#include "money.hpp"
#include "payroll/calc.hpp"
#include "payroll/held.hpp"
#include "payroll/mod.hpp"
#include "payroll/opening.hpp"
#include "payroll/run_support.hpp"
#include "payroll/runs.hpp"

namespace payroll::runs {
namespace {

// Takes the first four characters as the year; text that doesn't read as a number counts as year 0
// instead of stopping the caller.
std::int32_t year_of(std::string_view date) { return read_int32(date.substr(0, 4)).value_or(0); }

}  // namespace

// Rounds to whole cents before converting, and answers 0 when the conversion yields no value.
std::int64_t to_cents(const Decimal& dollars) {
  auto cents = dollars.round_cents().to_cents();
  return cents ? *cents : 0;
}

// Hundredths of a percent as text without trailing zeros: 400 gives "4%", 450 gives "4.5%", 405
// gives "4.05%".
std::string format_rate(std::int64_t bp) {
  // Whole percents leave here because the trimming below would eat both zeros and keep the point,
  // turning "4.00%" into "4.%".
  if (bp % 100 == 0) return std::to_string(bp / 100) + "%";
  std::int64_t rest = bp % 100;
  std::string text = std::to_string(bp / 100) + "." + (rest < 10 ? "0" : "") + std::to_string(rest) + "%";
  for (auto at = text.find("0%"); at != std::string::npos; at = text.find("0%")) text.replace(at, 2, "%");
  return text;
}

// A rate set on the employee wins over the province's. Otherwise the rate follows the completed
// years of service on the pay date.
std::int64_t vacation_rate_bp(const Employee& e, const rates::ProvinceRates& entry, std::string_view pay_date) {
  if (e.vacation_rate_bp) return *e.vacation_rate_bp;
  std::int64_t years = static_cast<std::int64_t>(year_of(pay_date)) - year_of(e.hire_date);
  // From position 5 on, a date is its "MM-DD" part, and such parts compare correctly as text.
  // Hired 2019-06-15 and paid 2024-06-14, the difference of 5 years drops to 4; paid a day later
  // it stays 5.
  std::string_view pay_rest = pay_date.size() > 5 ? pay_date.substr(5) : std::string_view();
  std::string_view hire_rest =
      std::string_view(e.hire_date).size() > 5 ? std::string_view(e.hire_date).substr(5) : std::string_view();
  if (pay_rest < hire_rest) --years;
  // The senior rate starts on the anniversary itself, since an equal number of years is enough.
  return years >= entry.senior_vacation_years ? entry.senior_vacation_bp : entry.vacation_bp;
}

// Adds the employee's stubs on effective runs in the pay date's calendar year to the opening
// figures entered for that year. The run being calculated is left out, so recalculating it doesn't
// count its own earlier figures towards the yearly maximums.
Result<Amounts> ytd_before(db::Connection& conn, std::int64_t employee_id, std::string_view pay_date,
                           std::int64_t run_id) {
  auto stmt = conn.query("SELECT " + summed_columns("s.") +
                             " FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id"
                             " WHERE s.employee_id = ?1 AND substr(r.pay_date, 1, 4) = substr(?2, 1, 4)"
                             " AND r.id <> ?3",
                         employee_id, pay_date, run_id);
  if (!stmt) return fail(stmt.error());
  auto row = stmt->step();
  if (!row) return fail(sql_sum_error(row.error()));
  Amounts ytd = Amounts::from_row(*stmt, 0);
  BEX_ASSIGN(auto opening, opening::get(conn, employee_id, year_of(pay_date)));
  // Without opening figures for the year, the stubs' sums are the whole answer.
  if (!opening) return ytd;
  // Net is derived as gross less the five employee deductions, with overflow reported when the
  // sum's value is taken.
  money::Sum net;
  net += opening->gross_cents;
  for (auto part : {opening->cpp_cents, opening->cpp2_cents, opening->ei_cents, opening->federal_tax_cents,
                    opening->provincial_tax_cents})
    net -= part;
  BEX_ASSIGN(auto opening_net, net.value());
  // The employer's EI is 1.4 times the employee's, kept in integers by multiplying by 14 here and
  // dividing by 10 below.
  BEX_ASSIGN(auto employer_ei, money::mul(opening->ei_cents, 14));
  Amounts add;
  add.gross_cents = opening->gross_cents;
  add.cpp_cents = opening->cpp_cents;
  add.cpp2_cents = opening->cpp2_cents;
  add.ei_cents = opening->ei_cents;
  add.federal_tax_cents = opening->federal_tax_cents;
  add.provincial_tax_cents = opening->provincial_tax_cents;
  add.net_cents = opening_net;
  // The employer matches CPP and CPP2 one for one, so the employee's amounts serve for both sides.
  add.employer_cpp_cents = opening->cpp_cents;
  add.employer_cpp2_cents = opening->cpp2_cents;
  // The last digit decides the rounding, halves going up: EI of 1004 cents gives 14056, so 1405
  // plus 1, or 1406 cents.
  add.employer_ei_cents = employer_ei / 10 + (employer_ei % 10 >= 5 ? 1 : 0);
  BEX_TRY(ytd.add(add));
  return ytd;
}

// Opening vacation owed plus what was accrued, less what was paid out, on effective runs other
// than this one. Unlike the year-to-date figures it isn't cut off at a calendar year, as unpaid
// vacation carries over.
Result<std::int64_t> vacation_balance_before(db::Connection& conn, std::int64_t employee_id, std::int64_t run_id) {
  BEX_ASSIGN(auto owed, opening::vacation_owed(conn, employee_id));
  auto sum = conn.query_int64(
      "SELECT COALESCE(SUM(s.vacation_accrued_cents - s.vacation_payout_cents), 0) "
      "FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
      "WHERE s.employee_id = ?1 AND r.id <> ?2",
      employee_id, run_id);
  if (!sum) return fail(sql_sum_error(sum.error()));
  return money::add(owed, *sum);
}

// Rebuilds the stub's vacation line, then derives gross, deductions and net and stores them in one
// update. The line is replaced before later checks may refuse the stub, and no transaction is
// opened here, so undoing a refused recalculation is up to the caller.
Status recalculate_stub(db::Connection& conn, const RunRow& run, std::int64_t stub_id, const Employee& employee) {
  BEX_ASSIGN(const rates::TaxYear* year, rates::for_pay_date(run.pay_date));
  BEX_ASSIGN(const rates::ProvinceRates* entry, year->province(employee.province, run.pay_date));
  // The computed vacation line must go before the lines are loaded; otherwise a second
  // recalculation would count the old vacation pay in the gross and then add it again.
  BEX_TRY(conn.execute("DELETE FROM pay_stub_lines WHERE pay_stub_id = ?1 AND kind = 'vacation'", stub_id));
  BEX_ASSIGN(auto lines, load_lines(conn, stub_id));
  money::Sum vacationable, payouts, line_total;
  for (const auto& line : lines) {
    line_total += line.amount_cents;
    if (line.vacationable.value_or(false)) vacationable += line.amount_cents;
    if (line.kind == "vacation_payout") payouts += line.amount_cents;
  }
  BEX_ASSIGN(auto vacationable_cents, vacationable.value());
  BEX_ASSIGN(auto payout_total, payouts.value());
  BEX_ASSIGN(auto lines_cents, line_total.value());

  // The rate is in hundredths of a percent, hence the division by 10000: vacationable earnings of
  // 100063 cents at 400 give 4002.52, stored as 4003.
  std::int64_t rate = vacation_rate_bp(employee, *entry, run.pay_date);
  // (earnings × rate + 5000) div 10000; both are never negative, so halves round up.
  BEX_ASSIGN(auto earned, money::mul_div_round(vacationable_cents, rate, 10000));
  std::int64_t vacation_paid = 0, vacation_accrued = 0;
  // Vacation is either paid now or added to the balance. Under another mode both amounts stay
  // zero.
  if (employee.vacation_pay_mode == "each_pay") {
    // Less than a cent earned makes no line. The line is marked not vacationable, so vacation pay
    // earns no further vacation.
    if (earned >= 1) {
      StubLine line{"vacation", "Vacation pay (" + format_rate(rate) + ")", std::nullopt, std::nullopt, earned, false};
      BEX_TRY(insert_lines(conn, stub_id, {line}));
    }
    vacation_paid = earned;
  } else if (employee.vacation_pay_mode == "accrue") {
    vacation_accrued = earned;
  }

  // Only a stub that pays vacation out is held to the balance: a balance below zero (a back-dated
  // payout whose accrual was later voided) must not block every other stub of the run.
  if (payout_total > 0) {
    // This run is excluded, so vacation accrued on the stub itself can't be paid out by it. Paying
    // out exactly the balance is allowed.
    BEX_ASSIGN(auto balance, vacation_balance_before(conn, *employee.id, run.id));
    if (payout_total > balance)
      return invalid(full_name(employee) + " has only " + ledger::format_cents(balance) +
                     " of accrued vacation pay to pay out.");
  }

  // The lines were summed before the new vacation line was inserted, so its amount is added here.
  // Accrued vacation stays out of gross until it is paid out.
  BEX_ASSIGN(auto gross, money::add(lines_cents, vacation_paid));
  BEX_ASSIGN(auto ytd, ytd_before(conn, *employee.id, run.pay_date, run.id));
  auto months = calc::cpp_months(
      employee.birth_date ? std::optional<std::string_view>(*employee.birth_date) : std::nullopt, run.pay_date);
  BEX_ASSIGN(auto periods, periods_per_year(run.pay_frequency));

  calc::DeductionInput input;
  input.gross = Decimal::from_cents(gross);
  input.pre_tax_deductions = Decimal::from_cents(0);
  input.ytd_gross = Decimal::from_cents(ytd.gross_cents);
  input.ytd_cpp = Decimal::from_cents(ytd.cpp_cents);
  input.ytd_cpp2 = Decimal::from_cents(ytd.cpp2_cents);
  input.ytd_ei = Decimal::from_cents(ytd.ei_cents);
  input.province = entry;
  input.periods = periods;
  input.cpp_months = months.months;
  if (employee.federal_claim_cents) input.federal_claim = Decimal::from_cents(*employee.federal_claim_cents);
  if (employee.provincial_claim_cents) input.provincial_claim = Decimal::from_cents(*employee.provincial_claim_cents);
  // CPP needs both a pay month within the contribution period and no exemption on the employee,
  // while EI looks at its exemption alone.
  input.cpp_applies = months.in_pay_month && !employee.cpp_exempt;
  input.ei_exempt = employee.ei_exempt;
  auto d = calc::calculate(*year, input);
  // Each deduction is rounded to cents before being summed, so the net agrees to the cent with the
  // figures stored.
  std::int64_t cpp = to_cents(d.cpp), cpp2 = to_cents(d.cpp2), ei = to_cents(d.ei);
  std::int64_t federal = to_cents(d.federal_tax), provincial = to_cents(d.provincial_tax);

  BEX_ASSIGN(auto stmt, conn.query("SELECT extra_tax_requested_cents, held_cents, held_returned_cents "
                                   "FROM pay_stubs WHERE id = ?1",
                                   stub_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Pay stub not found.");
  std::int64_t requested = stmt.int64(0), held = stmt.int64(1), returned = stmt.int64(2);

  money::Sum deduction_sum;
  for (auto part : {cpp, cpp2, ei, federal, provincial}) deduction_sum += part;
  BEX_ASSIGN(auto deductions, deduction_sum.value());
  BEX_ASSIGN(auto after_deductions, money::sub(gross, deductions));
  // Extra tax takes no more than is left and never goes below zero: with 5000 requested and 3000
  // left it is 3000. The request itself isn't overwritten, so a later recalculation starts from
  // the full amount again.
  std::int64_t extra_tax = std::min(requested, std::max<std::int64_t>(after_deductions, 0));

  if (returned > 0) {
    BEX_ASSIGN(auto held_balance, held::balance(conn, *employee.id, run.id));
    if (returned > held_balance)
      return invalid("Only " + ledger::format_cents(held_balance) + " is held for " + full_name(employee) +
                     ", so that's the most that can be given back.");
  }
  money::Sum net_sum;
  net_sum += after_deductions;
  net_sum -= extra_tax;
  net_sum -= held;
  net_sum += returned;
  BEX_ASSIGN(auto net, net_sum.value());
  // A negative net is refused only when money is being held back. Adding the hold back shows what
  // was available: a net of -500 with 2000 held reports 1500.
  if (held > 0 && net < 0) {
    BEX_ASSIGN(auto before_hold, money::add(net, held));
    return invalid(full_name(employee) + "'s pay after deductions is " + ledger::format_cents(before_hold) +
                   ", which isn't enough to hold back " + ledger::format_cents(held) + ".");
  }
  // This figure covers vacation paid with each pay and payouts of accrued vacation together; the
  // payouts are also stored in a column of their own.
  BEX_ASSIGN(auto vacation_pay, money::add(vacation_paid, payout_total));
  // Values bind by position, and the stub's id is the fourteenth, ahead of the extra tax, so a new
  // column must keep the numbers and arguments in step.
  BEX_TRY(
      conn.execute("UPDATE pay_stubs SET gross_cents = ?1, vacation_pay_cents = ?2, vacation_accrued_cents = ?3, "
                   "vacation_payout_cents = ?4, cpp_cents = ?5, cpp2_cents = ?6, ei_cents = ?7, "
                   "federal_tax_cents = ?8, provincial_tax_cents = ?9, net_cents = ?10, "
                   "employer_cpp_cents = ?11, employer_cpp2_cents = ?12, employer_ei_cents = ?13, "
                   "extra_tax_cents = ?15 WHERE id = ?14",
                   gross, vacation_pay, vacation_accrued, payout_total, cpp, cpp2, ei, federal, provincial, net,
                   to_cents(d.employer_cpp), to_cents(d.employer_cpp2), to_cents(d.employer_ei), stub_id, extra_tax));
  return {};
}

// Recalculates the run's stubs in id order and stops at the first failure, passing its error on.
Status recalculate_run(db::Connection& conn, std::int64_t run_id) {
  BEX_ASSIGN(auto run, load_run(conn, run_id));
  BEX_ASSIGN(auto stmt, conn.query("SELECT id, employee_id FROM pay_stubs WHERE pay_run_id = ?1 ORDER BY id", run.id));
  // The ids are collected in full first, because recalculate_stub updates the same table this
  // statement reads.
  BEX_ASSIGN(auto stubs, stmt.collect([](db::Statement& row) { return std::pair(row.int64(0), row.int64(1)); }));
  for (auto [stub_id, employee_id] : stubs) {
    BEX_ASSIGN(auto employee, employees::get(conn, employee_id));
    BEX_TRY(recalculate_stub(conn, run, stub_id, employee));
  }
  return {};
}

}  // namespace payroll::runs
