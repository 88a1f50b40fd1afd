/*
 * Checks pay runs from creation through changes to deletion. Creating a run picks the employees on
 * its schedule, gives each a stub with default lines and works out the deductions; the setters for
 * lines and extra tax then work the stub out again. The tests read the results back through detail
 * and compare snapshots around refused calls, since a refusal must leave the stored run as it was.
 * Some states are written straight into the tables with SQL, to reach failures such as a province
 * that can't be paid or totals that overflow.
 */
#include <gtest/gtest.h>

#include "run_books.hpp"

using namespace run_books;
namespace runs = payroll::runs;

namespace {

// Finds the first line of a kind. The result refers into the stub, so the stub must outlive it;
// the fallback is static so that the reference stays valid after a failure.
const runs::StubLine& line_of(const runs::PayStub& stub, const std::string& kind) {
  for (const auto& l : stub.lines)
    if (l.kind == kind) return l;
  static runs::StubLine none;
  ADD_FAILURE() << "no line of kind " << kind;
  return none;
}

}  // namespace

TEST(PayRuns, CreateTakesTheScheduleInNameOrderWithDefaultAndVacationLines) {
  Books b;
  b.add(hourly("Zoe", "Arsenault"));
  auto hired_last_day = hourly("Ian", "Boudreau");
  // Employment has to touch the period by at least one day. Ian starts on its last day and Amy
  // leaves on its first, so both are paid; Bob left the day before it began and Cal is on another
  // schedule.
  hired_last_day.hire_date = "2026-03-14";
  b.add(hired_last_day);
  auto left_first_day = hourly("Amy", "Comeau");
  left_first_day.termination_date = "2026-03-01";
  b.add(left_first_day);
  auto left_before = hourly("Bob", "Doucet");
  left_before.termination_date = "2026-02-28";
  b.add(left_before);
  auto weekly = hourly("Cal", "Aucoin");
  weekly.pay_frequency = "weekly";
  b.add(weekly);

  auto d = b.detail(b.run());
  ASSERT_EQ(d.stubs.size(), 3u);
  // Last names decide the order; by first name Amy would lead.
  EXPECT_EQ(d.stubs[0].employee_name, "Zoe Arsenault");
  EXPECT_EQ(d.stubs[1].employee_name, "Ian Boudreau");
  EXPECT_EQ(d.stubs[2].employee_name, "Amy Comeau");
  const auto& stub = d.stubs[0];
  ASSERT_EQ(stub.lines.size(), 2u);
  EXPECT_EQ(stub.lines[0].kind, "regular");
  EXPECT_EQ(stub.lines[0].description, "Regular hours");
  EXPECT_EQ(stub.lines[0].hours, 8000);
  EXPECT_EQ(stub.lines[0].rate_cents, 1850);
  // 80 hours at $18.50 is 148000 cents. Vacation at 4% adds 5920 as a line of its own, which makes
  // the gross 153920.
  EXPECT_EQ(stub.lines[0].amount_cents, 148000);
  EXPECT_EQ(stub.lines[1].kind, "vacation");
  EXPECT_EQ(stub.lines[1].description, "Vacation pay (4%)");
  EXPECT_EQ(stub.lines[1].amount_cents, 5920);
  EXPECT_EQ(stub.current.gross_cents, 153920);
  EXPECT_EQ(stub.current.vacation_pay_cents, 5920);
  std::int64_t deductions = stub.current.cpp_cents + stub.current.cpp2_cents + stub.current.ei_cents +
                            stub.current.federal_tax_cents + stub.current.provincial_tax_cents;
  EXPECT_GT(stub.current.cpp_cents, 0);
  EXPECT_GT(stub.current.federal_tax_cents, 0);
  EXPECT_EQ(stub.current.net_cents, 153920 - deductions);
  EXPECT_EQ(d.run.status, "draft");
  EXPECT_EQ(d.run.employee_count, 3);
  // There is one entry per province, not per employee: all three stubs are in Nova Scotia.
  ASSERT_EQ(d.overtime.size(), 1u);
  EXPECT_EQ(d.overtime[0].province, "Nova Scotia");

  // A run that nobody qualifies for is still made.
  auto empty = b.detail(b.run("2026-03-01", "2026-03-07", "2026-03-13", "monthly"));
  EXPECT_TRUE(empty.stubs.empty());
  EXPECT_EQ(empty.run.gross_cents, 0);
  EXPECT_TRUE(empty.overtime.empty());
}

TEST(PayRuns, SalaryLineForEachFrequency) {
  struct Case {
    const char* frequency;
    std::int64_t salary;
    std::int64_t hours;
    std::int64_t amount;
  };
  // The rate is a yearly salary, divided by 52, 26, 24 or 12. 5200000 / 24 = 216666.67 rounds to
  // 216667, and one cent a year rounds to 0 a month but still gets its line. Zero default hours
  // are stored as no hours at all.
  for (auto c : {Case{"weekly", 5200000, 0, 100000}, Case{"biweekly", 5200000, 7500, 200000},
                 Case{"semimonthly", 5200000, 0, 216667}, Case{"monthly", 1, 0, 0}}) {
    Books b;
    auto e = hourly("Sal", "Aried");
    e.pay_type = "salary";
    e.pay_rate_cents = c.salary;
    e.default_hours = c.hours;
    e.pay_frequency = c.frequency;
    // With vacation taken as time off there is no vacation line, so the salary line stands alone.
    e.vacation_pay_mode = "time_off";
    b.add(e);
    // The same two weeks serve every frequency, since create doesn't hold the length of the period
    // to the frequency.
    auto d = b.detail(b.run("2026-03-01", "2026-03-14", "2026-03-20", c.frequency));
    ASSERT_EQ(d.stubs.size(), 1u) << c.frequency;
    ASSERT_EQ(d.stubs[0].lines.size(), 1u);
    const auto& line = d.stubs[0].lines[0];
    EXPECT_EQ(line.kind, "salary");
    EXPECT_EQ(line.description, "Salary");
    EXPECT_EQ(line.amount_cents, c.amount) << c.frequency;
    EXPECT_EQ(line.rate_cents, std::nullopt);
    EXPECT_EQ(line.hours, c.hours > 0 ? std::optional<std::int64_t>(c.hours) : std::nullopt);
  }
}

TEST(PayRuns, CreateRefusesBadInputInOrder) {
  Books b;
  struct Case {
    runs::NewPayRun run;
    const char* message;
  };
  for (const auto& c : {
           // The first case has bad dates too, which shows that the frequency is checked before
           // them.
           Case{{"fortnightly", "x", "x", "x"}, "Choose a pay frequency."},
           Case{{"weekly", "2026-02-30", "2026-03-07", "2026-03-13"},
                "Enter valid dates for the pay period and pay date."},
           Case{{"weekly", "2026-03-01", "2026-03-07", ""}, "Enter valid dates for the pay period and pay date."},
           Case{{"weekly", "2026-03-08", "2026-03-07", "2026-03-13"},
                "The period must start on or before the day it ends."},
       }) {
    EXPECT_EQ(failure(runs::create(b.conn, c.run)), c.message);
  }
  // These dates are well formed and in order, so the refusal comes from beyond the checks above.
  // Only the fact of a refusal is tested, not its wording.
  EXPECT_NE(failure(runs::create(b.conn, {"weekly", "2031-03-01", "2031-03-07", "2031-03-13"})), "");
  EXPECT_EQ(b.count("SELECT count(*) FROM pay_runs"), 0);
  // A one-day period and a pay date before the period are accepted.
  EXPECT_TRUE(runs::create(b.conn, {"weekly", "2026-03-07", "2026-03-07", "2026-03-01"}));
}

TEST(PayRuns, LinesAreStoredByTheirRulesAndRefusalsChangeNothing) {
  Books b;
  b.add(hourly("Ada", "MacLeod"));
  auto run_id = b.run();
  auto stub_id = b.detail(run_id).stubs[0].id;
  // Where a line has both hours and a rate, their product replaces the amount passed in, so the
  // 99999 is dropped. When a line doesn't say whether it is vacationable, its kind decides:
  // holiday pay is and a bonus isn't.
  std::vector<runs::StubLine> lines = {
      {"overtime", "  Saturday shift  ", 750, 2775, 99999, std::nullopt},  // 750 × 2775 = 20812.5 → 20813
      {"holiday", "", 800, std::nullopt, 1234, std::nullopt},              // no rate: its own amount
      {"bonus", "Bonus", std::nullopt, std::nullopt, 10000, std::nullopt},
      {"bonus", "Vacationable bonus", std::nullopt, std::nullopt, 5000, true},
      {"other", "Tips", std::nullopt, std::nullopt, 700, false},
  };
  ASSERT_TRUE(runs::set_stub_lines(b.conn, stub_id, lines));
  auto stub = b.detail(run_id).stubs[0];
  // The five lines passed in replace the default regular hours, and the vacation line is worked
  // out and added as the sixth.
  ASSERT_EQ(stub.lines.size(), 6u);
  EXPECT_EQ(stub.lines[0].description, "Saturday shift");
  EXPECT_EQ(stub.lines[0].amount_cents, 20813);
  EXPECT_EQ(stub.lines[1].amount_cents, 1234);
  EXPECT_EQ(stub.lines[1].vacationable, true);
  EXPECT_EQ(stub.lines[2].vacationable, false);
  EXPECT_EQ(stub.lines[3].vacationable, true);
  EXPECT_EQ(stub.lines[4].vacationable, false);
  // Vacationable: 20813 + 1234 + 5000 = 27047 → 4% = 1081.88 → 1082.
  EXPECT_EQ(line_of(stub, "vacation").amount_cents, 1082);
  EXPECT_EQ(stub.current.gross_cents, 20813 + 1234 + 10000 + 5000 + 700 + 1082);

  auto before = b.snapshot(run_id);
  struct Case {
    std::vector<runs::StubLine> lines;
    std::int64_t stub;
    const char* message;
  };
  for (const auto& c : {
           // Vacation lines can't be passed in because they are worked out from the others. Lines
           // are numbered from 1 and checked before the stub is looked up, so a negative rate is
           // reported even for stub 999. In the last case each amount fits and only their sum
           // overflows.
           Case{{{"bonus"}, {"other"}, {"vacation", "", std::nullopt, std::nullopt, 100}},
                stub_id,
                "Line 3: unknown earnings type."},
           Case{{{"regular", "", 100, -1, 0}}, 999, "Line 1: amounts can't be negative."},
           Case{{{"other", "", std::nullopt, std::nullopt, -5}}, stub_id, "Line 1: amounts can't be negative."},
           Case{{{"other"}}, 999, "Pay stub not found."},
           // Hours × rate beyond 64 bits is refused, never wrapped.
           Case{{{"regular", "", INT64_MAX / 2, 3, 0}}, stub_id, "Amounts are too large."},
           Case{{{"other", "", std::nullopt, std::nullopt, INT64_MAX}, {"bonus", "", std::nullopt, std::nullopt, 1}},
                stub_id,
                "Amounts are too large."},
       }) {
    EXPECT_EQ(failure(runs::set_stub_lines(b.conn, c.stub, c.lines)), c.message);
    EXPECT_EQ(b.snapshot(run_id), before);
  }
  // An empty list leaves the stub with no lines at all.
  ASSERT_TRUE(runs::set_stub_lines(b.conn, stub_id, {}));
  EXPECT_TRUE(b.detail(run_id).stubs[0].lines.empty());
}

TEST(PayRuns, VacationRateByCompletedYearsAndModes) {
  Books b;
  auto e = hourly("Ada", "MacLeod");
  e.hire_date = "2019-03-10";
  auto id = b.add(e);
  ASSERT_TRUE(payroll::employees::get(b.conn, id));
  auto emp = *payroll::employees::get(b.conn, id);
  auto year = *payroll::rates::for_pay_date("2026-03-09");
  auto entry = *year->province("NS", "2026-03-09");
  // On 9 March 2026 six years are complete and the rate is 4%; a day later it is seven and 6%. The
  // date passed in decides, not today's.
  EXPECT_EQ(runs::vacation_rate_bp(emp, *entry, "2026-03-09"), 400);
  EXPECT_EQ(runs::vacation_rate_bp(emp, *entry, "2026-03-10"), 600);
  // A rate of zero set on the employee is a real choice and must not be taken for a missing one,
  // which would bring back the 6%.
  emp.vacation_rate_bp = 0;
  EXPECT_EQ(runs::vacation_rate_bp(emp, *entry, "2026-03-10"), 0);
  // Zeros at the end are dropped, but the one inside 4.05% has to stay or it would read as 4.5%.
  for (auto [bp, text] : {std::pair{400, "4%"}, {450, "4.5%"}, {425, "4.25%"}, {405, "4.05%"}, {1050, "10.5%"}})
    EXPECT_EQ(runs::format_rate(bp), text);

  auto accrue = hourly("Acc", "Rue");
  accrue.vacation_pay_mode = "accrue";
  b.add(accrue);
  auto d = b.detail(b.run());
  const auto& s = d.stubs[1];  // after MacLeod
  ASSERT_EQ(s.employee_name, "Acc Rue");
  EXPECT_EQ(s.lines.size(), 1u);
  // Accrued vacation, 4% of 148000, goes to the balance owed. It gets no line and stays out of the
  // gross.
  EXPECT_EQ(s.current.vacation_accrued_cents, 5920);
  EXPECT_EQ(s.current.gross_cents, 148000);
  EXPECT_EQ(s.vacation_balance_cents, 5920);
}

TEST(PayRuns, ExtraTaxIsTakenOnlyAsFarAsThePayCovers) {
  Books b;
  auto e = hourly("Ada", "MacLeod");
  e.default_hours = 1000;  // $185.00
  e.extra_tax_cents = 2500;
  b.add(e);
  auto run_id = b.run();
  auto stub = b.detail(run_id).stubs[0];
  EXPECT_EQ(stub.extra_tax_requested_cents, 2500);
  EXPECT_EQ(stub.current.extra_tax_cents, 2500);
  // The amount is checked before the stub is looked up, so the missing stub 999 isn't what gets
  // reported.
  EXPECT_EQ(failure(runs::set_stub_extra_tax(b.conn, 999, -1)), "Extra tax can't be negative.");
  // The request is stored in full, while the tax taken stops at what is left after CPP, EI and
  // income tax. Net pay therefore ends at exactly zero and never below.
  ASSERT_TRUE(runs::set_stub_extra_tax(b.conn, stub.id, 10'000'000));
  stub = b.detail(run_id).stubs[0];
  const auto& c = stub.current;
  EXPECT_EQ(stub.extra_tax_requested_cents, 10'000'000);
  EXPECT_EQ(c.extra_tax_cents,
            c.gross_cents - c.cpp_cents - c.cpp2_cents - c.ei_cents - c.federal_tax_cents - c.provincial_tax_cents);
  EXPECT_EQ(c.net_cents, 0);
}

TEST(PayRuns, AddRemoveAndDeleteKeepTheirGuards) {
  Books b;
  auto ada = b.add(hourly("Ada", "MacLeod"));
  auto weekly = hourly("Wes", "Kly");
  weekly.pay_frequency = "weekly";
  auto wes = b.add(weekly);
  auto run_id = b.run();
  auto before = b.snapshot(run_id);
  EXPECT_EQ(failure(runs::add_employee(b.conn, run_id, ada)), "Ada MacLeod is already in this pay run.");
  EXPECT_EQ(failure(runs::add_employee(b.conn, run_id, wes)), "Wes Kly isn't paid biweekly.");
  EXPECT_EQ(failure(runs::add_employee(b.conn, run_id, 999)), "Employee not found.");
  EXPECT_EQ(failure(runs::add_employee(b.conn, 999, ada)), "Pay run not found.");
  EXPECT_EQ(failure(runs::remove_stub(b.conn, 999)), "Pay stub not found.");
  EXPECT_EQ(b.snapshot(run_id), before);

  auto late = hourly("Lee", "Late");
  late.hire_date = "2026-06-01";  // hired after the period, added by hand
  auto lee = b.add(late);
  // Adding by hand checks the frequency and duplicates but not the employment dates, so someone
  // outside the period can still be paid.
  ASSERT_TRUE(runs::add_employee(b.conn, run_id, lee));
  EXPECT_EQ(b.detail(run_id).stubs.size(), 2u);
  ASSERT_TRUE(runs::remove_stub(b.conn, b.detail(run_id).stubs[0].id));
  EXPECT_EQ(b.detail(run_id).stubs.size(), 1u);

  ASSERT_TRUE(runs::delete_run(b.conn, run_id));
  // Deleting the run must take its stubs and their lines along, or they would be left without a
  // run.
  EXPECT_EQ(b.count("SELECT count(*) FROM pay_stubs"), 0);
  EXPECT_EQ(b.count("SELECT count(*) FROM pay_stub_lines"), 0);
  EXPECT_EQ(failure(runs::delete_run(b.conn, run_id)), "Pay run not found.");
}

TEST(PayRuns, AFailingStubLeavesNoRunBehind) {
  Books b;
  b.add(hourly("Ada", "MacLeod"));
  auto odd = hourly("Ola", "Ontario");
  ASSERT_TRUE(b.add(odd));
  // Ada's last name comes before Ola's, so a good stub may already be worked out when Ola's fails.
  // The run must be undone as a whole, including that stub.
  ASSERT_TRUE(b.conn.execute("UPDATE employees SET province = 'ON' WHERE first_name = 'Ola'"));
  EXPECT_NE(failure(runs::create(b.conn, {"biweekly", "2026-03-01", "2026-03-14", "2026-03-20"})), "");
  EXPECT_EQ(b.count("SELECT count(*) FROM pay_runs"), 0);
  EXPECT_EQ(b.count("SELECT count(*) FROM pay_stubs"), 0);
}

TEST(PayRuns, HoldingMoreThanThePayIsRefusedAndTheUsualHoldIsCopied) {
  Books b;
  auto e = hourly("Ada", "MacLeod");
  // A million dollars a period, far beyond any pay here, so the hold has to be cut down to the net
  // pay.
  e.held_cents = 100'000'000;
  e.held_note = "Savings";
  b.add(e);
  // With held pay off nothing is held.
  auto off = b.detail(b.run());
  EXPECT_EQ(off.stubs[0].current.held_cents, 0);
  // The module is switched on between the two runs, so the same employee shows both behaviours.
  ASSERT_TRUE(modules::set_enabled(b.conn, {"payroll", "held_pay"}));
  auto on = b.detail(b.run("2026-03-15", "2026-03-28", "2026-04-03")).stubs[0];
  EXPECT_GT(on.current.held_cents, 0);
  EXPECT_EQ(on.current.net_cents, 0);  // all of the net pay, no more
  EXPECT_EQ(on.held_note, "Savings");
}

TEST(PayRuns, RunTotalsBeyond64BitsAreRefusedNotWrapped) {
  Books b;
  b.add(hourly("Ada", "MacLeod"));
  b.add(hourly("Ben", "Aucoin"));
  auto run_id = b.run();
  // A single stub at the 64-bit maximum would still fit; it takes the two together to overflow the
  // run's total. Both the list and the single run add up stubs, so both must refuse.
  ASSERT_TRUE(b.conn.execute("UPDATE pay_stubs SET net_cents = 9223372036854775807"));
  EXPECT_EQ(failure(runs::list(b.conn)), "Amounts are too large.");
  EXPECT_EQ(failure(runs::get(b.conn, run_id)), "Amounts are too large.");
}
