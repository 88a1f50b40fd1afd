/*
 * Checks the record of employment: the stepping back through pay periods, the worksheet built from
 * posted pay runs, the suggested defaults, and the saving, listing and removal of ROEs. The
 * worksheet tests store pay runs with chosen hours and earnings, save an ROE and then ask for its
 * worksheet by id. The worksheet walks back from the final period's end, by the employee's pay
 * frequency, until it reaches the first day worked or a limit for that frequency. It is worked out
 * from the pay runs each time, so runs stored after the ROE was saved can still change its
 * warnings.
 */
#include <gtest/gtest.h>

#include "payroll/records_json.hpp"
#include "payroll/roe.hpp"
#include "records_books.hpp"

using namespace records_books;
namespace roe = payroll::roe;

namespace {

// Adds an employee whose worksheet has no warning about a missing SIN. The frequency matters most
// here, since it sets both the step between periods and how many are listed.
std::int64_t employee(Books& b, const std::string& frequency, const std::string& hire = "2025-01-06",
                      bool with_sin = true) {
  auto e = run_books::hourly("Ada", "MacLeod");
  e.pay_frequency = frequency;
  e.hire_date = hire;
  if (with_sin) e.sin = "046454286";
  return b.add(e);
}

// Gives an ROE that passes the checks as long as the dates are valid and in order, so a test
// changes just the part it is about. With no id set, saving it adds a new one.
roe::Roe an_roe(std::int64_t employee_id, std::string first, std::string last, std::string final_end) {
  roe::Roe r;
  r.employee_id = employee_id;
  r.reason_code = "E";
  r.first_day_worked = std::move(first);
  r.last_day_paid = std::move(last);
  r.final_period_end = std::move(final_end);
  r.expected_recall = "not_returning";
  return r;
}

// Saves the ROE first because the worksheet is asked for by id. Each call with a fresh ROE leaves
// another one on file for that employee.
roe::RoeWorksheet sheet(Books& b, const roe::Roe& r) {
  auto id = roe::save(b.conn, r);
  EXPECT_TRUE(id) << failure(id);
  auto w = roe::worksheet(b.conn, id ? *id : 0);
  EXPECT_TRUE(w) << failure(w);
  return w ? *w : roe::RoeWorksheet{};
}

std::vector<std::string> ends(const roe::RoeWorksheet& w) {
  std::vector<std::string> out;
  for (const auto& p : w.periods) out.push_back(p.period_end);
  return out;
}

}  // namespace

TEST(Roe, PreviousPeriodEndsStepByTheFrequency) {
  Books b;
  struct Case {
    const char* frequency;
    const char* end;
    const char* previous;
  };
  // Semimonthly periods end on the 15th and on the last day of the month, so 20 March steps back
  // to the 15th. Monthly keeps month ends together, 31 March to 28 February, and otherwise keeps
  // the day. From 30 March that would be 30 February, which runs two days past the 28th and
  // becomes 2 March. An unknown frequency steps like monthly.
  for (auto [frequency, end, previous] : {
           Case{"weekly", "2026-03-27", "2026-03-20"},
           Case{"biweekly", "2026-03-27", "2026-03-13"},
           Case{"semimonthly", "2026-03-31", "2026-03-15"},
           Case{"semimonthly", "2026-03-15", "2026-02-28"},
           Case{"semimonthly", "2026-02-28", "2026-02-15"},
           Case{"semimonthly", "2026-02-15", "2026-01-31"},
           Case{"semimonthly", "2026-03-20", "2026-03-15"},
           Case{"monthly", "2026-03-31", "2026-02-28"},
           Case{"monthly", "2026-02-28", "2026-01-31"},
           Case{"monthly", "2026-03-20", "2026-02-20"},
           Case{"monthly", "2026-03-30", "2026-03-02"},
           Case{"anything else", "2026-03-31", "2026-02-28"},
       }) {
    EXPECT_EQ(*roe::previous_period_end(b.conn, frequency, end), previous) << frequency << " " << end;
  }
}

TEST(Roe, BiweeklyWorksheetListsPeriodsBackToTheFirstDayWorked) {
  Books b;
  auto e = run_books::hourly("Ada", "MacLeod");
  // Both are set up to bring out warnings: the exemption gives the one about EI, and the absent
  // SIN the one about block 8.
  e.ei_exempt = true;  // no SIN either
  auto ada = b.add(e);
  // Periods end 03-27, 03-13, 02-27, 02-13, 01-30; nothing is paid for the one ending 02-13.
  b.stored_run("2026-04-02",
               {{.employee_id = ada,
                 .gross = 120000,
                 .vacation_accrued = 4800,
                 .vacation_payout = 3000,
                 .hours = {4000, 3500, std::nullopt}}},
               "2026-03-27");
  b.stored_run("2026-03-19", {{.employee_id = ada, .gross = 110000, .hours = {7000}}}, "2026-03-13");
  b.stored_run("2026-03-06", {{.employee_id = ada, .gross = 100000, .vacation_accrued = 4000}}, "2026-02-27");
  b.stored_run("2026-02-05", {{.employee_id = ada, .gross = 50000, .hours = {3000}}}, "2026-01-30");
  // Voided, so its 999 cents and 99 hours must stay out although its period end matches the final
  // one.
  b.stored_run("2026-03-20", {{.employee_id = ada, .gross = 999, .hours = {99}}}, "2026-03-27", RunState::voided);
  // Paid before the final period ends, yet left out: a run belongs to the worksheet by its period
  // end, not by its pay date.
  b.stored_run("2026-03-25", {{.employee_id = ada, .gross = 888, .hours = {88}}},
               "2026-04-03");  // after the final period
  b.stored_run("2026-04-16", {{.employee_id = ada, .gross = 777}}, "2026-04-10", RunState::draft);  // later: no warning
  // The oldest period, ending 30 January, starts on the 17th and so holds the first day worked,
  // the 19th. The next step back would end on 16 January, before any work, and the list stops.
  auto w = sheet(b, an_roe(ada, "2026-01-19", "2026-03-27", "2026-03-27"));

  EXPECT_EQ(ends(w), (std::vector<std::string>{"2026-03-27", "2026-03-13", "2026-02-27", "2026-02-13", "2026-01-30"}));
  Json periods = Json::array();
  for (const auto& p : w.periods) periods.push_back(roe::to_json(p));
  EXPECT_EQ(periods, Json::parse(R"([{"number":1,"periodEnd":"2026-03-27","hours":7500,"earningsCents":120000},
    {"number":2,"periodEnd":"2026-03-13","hours":7000,"earningsCents":110000},
    {"number":3,"periodEnd":"2026-02-27","hours":0,"earningsCents":100000},
    {"number":4,"periodEnd":"2026-02-13","hours":0,"earningsCents":0},
    {"number":5,"periodEnd":"2026-01-30","hours":3000,"earningsCents":50000}])"));
  EXPECT_EQ(w.hours_periods, 5u);
  EXPECT_EQ(w.total_hours, 17500);
  EXPECT_EQ(w.earnings_periods, 5u);
  EXPECT_EQ(w.total_earnings_cents, 380000);
  EXPECT_EQ(w.vacation_pay_cents, 3000);
  // Five days after the final period ends on 27 March.
  EXPECT_EQ(w.due_date, "2026-04-01");
  // The vacation still owed is 4800 + 4000 accrued less 3000 paid out, or 5800 cents. The hours
  // warning comes from the period ending 27 February, which has pay without hours; the unpaid one
  // ending 13 February doesn't cause it.
  EXPECT_EQ(w.warnings, (std::vector<std::string>{
                            "This employee isn't insurable for EI, so an ROE usually isn't needed.",
                            "$58.00 of accrued vacation pay is still owed. Provincial employment standards require it "
                            "to be paid when employment ends: add a vacation payout to a final pay run, then come "
                            "back to this ROE.",
                            "Add the employee's SIN (block 8).",
                            "Some pay periods have earnings but no hours. Enter the hours for salaried pay (or set "
                            "usual hours on the employee) so block 15A is right.",
                        }));

  // This draft's period falls within the ROE, unlike the April one above, so it adds a warning.
  // Its hour and its cent still stay out of the totals.
  b.stored_run("2026-03-27", {{.employee_id = ada, .gross = 1, .hours = {1}}}, "2026-03-27", RunState::draft);
  auto again = roe::worksheet(b.conn, *w.roe.id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->warnings.back(), "A draft pay run for this employee isn't included. Post it first.");
  EXPECT_EQ(again->total_hours, 17500);
}

TEST(Roe, LimitsOfPeriodsListedAndSummedByFrequency) {
  Books b;
  auto weekly = employee(b, "weekly", "2025-01-03");
  // 60 weeks of pay, the newest period ending 2026-02-27: each week pays 1000 cents more than the one before.
  for (int week = 0; week < 60; ++week) {
    auto end = b.conn.query_optional_text("SELECT date('2026-02-27', ?1)", "-" + std::to_string(7 * week) + " days");
    ASSERT_TRUE(end && *end);
    b.stored_run(**end, {{.employee_id = weekly, .gross = 100000 - 1000 * week, .hours = {4000}}}, **end,
                 RunState::posted, "weekly");
  }
  // The first day worked is more than 53 weeks back, so it is the weekly limit that ends the list
  // here.
  auto w = sheet(b, an_roe(weekly, "2025-01-03", "2026-02-27", "2026-02-27"));
  EXPECT_EQ(w.hours_periods, 53u);
  EXPECT_EQ(w.periods.back().number, 53u);
  EXPECT_EQ(w.total_hours, 53 * 4000);
  EXPECT_EQ(w.earnings_periods, 27u);
  // Just the newest 27 periods are summed: 2700000 less 1000 times the sum of 0 to 26, which is
  // 351, gives 2349000 cents.
  EXPECT_EQ(w.total_earnings_cents, 27 * 100000 - 1000 * (26 * 27 / 2));
  // front() on an empty list is not reached, since GoogleTest evaluates the streamed message only
  // when the check fails.
  EXPECT_TRUE(w.warnings.empty()) << w.warnings.front();

  auto biweekly = employee(b, "biweekly", "2020-01-01");
  // No pay is stored for this employee or the next two. The periods come from stepping back by
  // frequency, so the limits show without any runs.
  EXPECT_EQ(sheet(b, an_roe(biweekly, "2020-01-01", "2026-02-27", "2026-02-27")).hours_periods, 27u);
  auto semimonthly = employee(b, "semimonthly", "2020-01-01");
  auto s = sheet(b, an_roe(semimonthly, "2020-01-01", "2026-03-31", "2026-03-31"));
  EXPECT_EQ(s.hours_periods, 25u);
  EXPECT_EQ(s.earnings_periods, 13u);
  auto monthly = employee(b, "monthly", "2020-01-01");
  auto m = sheet(b, an_roe(monthly, "2020-01-01", "2026-03-10", "2026-03-31"));
  EXPECT_EQ(m.hours_periods, 13u);
  EXPECT_EQ(m.earnings_periods, 7u);
  EXPECT_EQ(m.due_date, "2026-03-26");  // 16 days after the last day paid comes first
  // Five days after the final period is 5 April and 16 days after the last day paid is 16 April,
  // so this time the period end gives the earlier date.
  EXPECT_EQ(sheet(b, an_roe(monthly, "2020-01-01", "2026-03-31", "2026-03-31")).due_date, "2026-04-05");

  // A first day worked inside the final period lists just that one.
  auto one = sheet(b, an_roe(weekly, "2026-02-23", "2026-02-27", "2026-02-27"));
  EXPECT_EQ(one.hours_periods, 1u);
  EXPECT_EQ(one.earnings_periods, 1u);
  EXPECT_EQ(one.total_earnings_cents, 100000);
}

TEST(Roe, DefaultsComeFromTheEmployeeAndThePayRuns) {
  Books b;
  auto fresh = employee(b, "biweekly", "2026-02-02");
  auto d = roe::defaults(b.conn, fresh);
  ASSERT_TRUE(d) << failure(d);
  // With no pay run and no termination date, the hire date stands in for all three dates. That
  // keeps them valid and in order, so the draft can be saved.
  EXPECT_EQ(roe::to_json(*d), (Json{{"id", nullptr},
                                    {"employeeId", fresh},
                                    {"reasonCode", "E"},
                                    {"firstDayWorked", "2026-02-02"},
                                    {"lastDayPaid", "2026-02-02"},
                                    {"finalPeriodEnd", "2026-02-02"},
                                    {"expectedRecall", "not_returning"},
                                    {"contactName", ""},
                                    {"contactPhone", ""},
                                    {"serialNumber", nullptr}}));

  b.stored_run("2026-02-20", {{.employee_id = fresh, .gross = 1}}, "2026-02-13");
  b.stored_run("2026-03-06", {{.employee_id = fresh, .gross = 1}}, "2026-02-27");
  b.stored_run("2026-03-20", {{.employee_id = fresh, .gross = 1}}, "2026-03-13", RunState::voided);
  // The latest posted period end now gives both dates; the voided run ending 13 March is passed
  // over.
  d = roe::defaults(b.conn, fresh);
  EXPECT_EQ(d->last_day_paid, "2026-02-27");
  EXPECT_EQ(d->final_period_end, "2026-02-27");

  auto e = run_books::hourly("Bo", "Boudreau");
  e.hire_date = "2026-01-05";
  e.termination_date = "2026-02-18";
  auto gone = b.add(e);
  b.stored_run("2026-02-20", {{.employee_id = gone, .gross = 1}}, "2026-02-13");
  b.stored_run("2026-03-06", {{.employee_id = gone, .gross = 1}}, "2026-02-27");
  b.stored_run("2026-03-20", {{.employee_id = gone, .gross = 1}}, "2026-03-13");
  // A termination date becomes the last day paid. The final period is the one that holds it, the
  // first posted end on or after 18 February, and not the latest one, 13 March.
  d = roe::defaults(b.conn, gone);
  EXPECT_EQ(d->last_day_paid, "2026-02-18");
  EXPECT_EQ(d->final_period_end, "2026-02-27");
  EXPECT_EQ(failure(roe::defaults(b.conn, gone + 1)), "Employee not found.");
}

TEST(Roe, SaveChecksInOrderTrimsAndRefusesAnUnknownId) {
  Books b;
  auto ada = employee(b, "biweekly");
  auto good = an_roe(ada, "2026-01-05", "2026-03-10", "2026-03-13");
  struct Case {
    std::function<void(roe::Roe&)> change;
    const char* message;
  };
  // The cases below hold plain pointers into these three strings, so the strings must stay alive
  // and unchanged until the loop is done.
  const std::string dates = "Enter valid dates for the first day worked, last day paid and final pay period.";
  const std::string reason = "Choose the reason for issuing the ROE.";
  const std::string recall = "Enter the expected recall date, or choose unknown or not returning.";
  // Several cases break two rules at once to fix the order of the checks: employee, reason, dates,
  // then recall. Reason codes are matched exactly, so a small e or a doubled E is refused. A last
  // day before the first is reported ahead of a final period that ends too early.
  const Case cases[] = {
      {[&](roe::Roe& r) { r.employee_id = ada + 1, r.reason_code = "C"; }, "Employee not found."},
      {[](roe::Roe& r) { r.reason_code = "C"; }, reason.c_str()},
      {[](roe::Roe& r) { r.reason_code = "e"; }, reason.c_str()},
      {[](roe::Roe& r) { r.reason_code = "EE"; }, reason.c_str()},
      {[](roe::Roe& r) { r.reason_code = ""; }, reason.c_str()},
      {[](roe::Roe& r) { r.first_day_worked = "2026-02-30", r.expected_recall = "x"; }, dates.c_str()},
      {[](roe::Roe& r) { r.last_day_paid = "2026-2-3"; }, dates.c_str()},
      {[](roe::Roe& r) { r.final_period_end = ""; }, dates.c_str()},
      {[](roe::Roe& r) { r.first_day_worked = "2026-03-11", r.final_period_end = "2026-03-01"; },
       "The last day paid can't be before the first day worked."},
      {[](roe::Roe& r) { r.final_period_end = "2026-03-09"; },
       "The final pay period must end on or after the last day paid."},
      {[](roe::Roe& r) { r.expected_recall = "Unknown"; }, recall.c_str()},
      {[](roe::Roe& r) { r.expected_recall = ""; }, recall.c_str()},
      {[](roe::Roe& r) { r.expected_recall = "2026-13-01"; }, recall.c_str()},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so one case's mistake doesn't carry over to the next.
    auto r = good;
    c.change(r);
    auto before = b.written();
    EXPECT_EQ(failure(roe::save(b.conn, r)), c.message);
    EXPECT_EQ(b.written(), before) << c.message;
  }

  // All three dates may be the same day, since both date rules allow equality. The name is padded
  // with a non-breaking space and a tab, which must be trimmed like plain spaces, and a serial
  // number of only blanks is stored as none.
  auto same_day = an_roe(ada, "2026-03-13", "2026-03-13", "2026-03-13");
  same_day.expected_recall = "2026-06-01";
  same_day.contact_name = " \u00a0Ann Aucoin\t";
  same_day.contact_phone = " 902-555-0101 ";
  same_day.serial_number = "   ";
  auto id = roe::save(b.conn, same_day);
  ASSERT_TRUE(id) << failure(id);
  auto listed = roe::list(b.conn, ada);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].contact_name, "Ann Aucoin");
  EXPECT_EQ((*listed)[0].contact_phone, "902-555-0101");
  EXPECT_EQ((*listed)[0].serial_number, std::nullopt);

  // This copy came from the list and so carries its id. Saving it changes the stored ROE and
  // returns the same id instead of adding a second one.
  auto submitted = (*listed)[0];
  submitted.serial_number = " W12345678 ";
  submitted.reason_code = "A";
  EXPECT_EQ(*roe::save(b.conn, submitted), *id);
  EXPECT_EQ(roe::list(b.conn, ada)->front().serial_number, "W12345678");
  for (auto recall : {"unknown", "not_returning"}) {
    submitted.expected_recall = recall;
    EXPECT_TRUE(roe::save(b.conn, submitted));
  }

  // Saving under an id not on file would keep nothing, so it is refused.
  auto stray = good;
  stray.id = *id + 100;
  auto before = b.written();
  EXPECT_EQ(failure(roe::save(b.conn, stray)), "ROE not found.");
  EXPECT_EQ(b.written(), before);

  auto older = good;
  ASSERT_TRUE(roe::save(b.conn, older));
  listed = roe::list(b.conn, ada);
  ASSERT_EQ(listed->size(), 2u);
  // The later last day paid comes first, although that ROE was saved before the other.
  EXPECT_EQ((*listed)[0].last_day_paid, "2026-03-13");
  EXPECT_EQ((*listed)[1].last_day_paid, "2026-03-10");
  EXPECT_TRUE(roe::list(b.conn, ada + 7)->empty());

  ASSERT_TRUE(roe::remove(b.conn, *id));
  // Removing an ROE that is already gone succeeds too, so a repeated request is harmless.
  ASSERT_TRUE(roe::remove(b.conn, *id));
  EXPECT_EQ(roe::list(b.conn, ada)->size(), 1u);
  EXPECT_EQ(failure(roe::worksheet(b.conn, *id)), "ROE not found.");
}
