/*
 * Checks the amounts an employee was paid and had deducted in a year before pay runs take over:
 * how they are validated, stored, replaced, deleted and locked, and how the next run counts them.
 * Amounts go in through opening::save and opening::set_vacation_owed and are read back through the
 * module's own queries or straight from the tables. The year's amounts belong to an employee and a
 * year, while vacation pay owed is one figure per employee without a year. Refusals are compared
 * by message, and several are also checked with Books::written to have changed nothing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "decimal.hpp"
#include "payroll/opening.hpp"
#include "records_books.hpp"

using namespace records_books;
namespace opening = payroll::opening;
namespace runs = payroll::runs;

namespace {

// Without a through date, the last day of March of the given year is used, so a case that isn't
// about the date passes the date check in whichever year it names. The date is the last parameter
// here but the third field of OpeningYtd, hence the different order in the return.
opening::OpeningYtd ytd(std::int64_t employee, std::int32_t year, std::int64_t gross, std::int64_t cpp = 0,
                        std::int64_t cpp2 = 0, std::int64_t ei = 0, std::int64_t federal = 0,
                        std::int64_t provincial = 0, std::string through = "") {
  if (through.empty()) through = std::to_string(year) + "-03-31";
  return {employee, year, through, gross, cpp, cpp2, ei, federal, provincial};
}

// An accepted save gives "", so acceptance and refusal can both be checked with one string
// comparison.
std::string saved(Books& b, const opening::OpeningYtd& o) { return failure(opening::save(b.conn, o)); }

}  // namespace

TEST(PayrollOpenings, NothingStoredReadsAsNone) {
  Books b;
  auto ada = b.person("Ada", "MacLeod");
  EXPECT_EQ(*opening::get(b.conn, ada, 2026), std::nullopt);
  EXPECT_EQ(*opening::vacation_owed(b.conn, ada), 0);
  EXPECT_EQ(*opening::has_runs(b.conn, ada, 2026), false);
  auto rows = opening::list(b.conn, 2026);
  ASSERT_TRUE(rows);
  // An employee with nothing stored still gets a row, with nullopt for the opening and 0 for the
  // vacation pay.
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].employee_name, "Ada MacLeod");
  EXPECT_EQ((*rows)[0].opening, std::nullopt);
  EXPECT_EQ((*rows)[0].vacation_owed_cents, 0);
  EXPECT_FALSE((*rows)[0].locked);
}

TEST(PayrollOpenings, ChecksRunInOrderWithTheYearsMaximums) {
  Books b;
  auto ada = b.person("Ada", "MacLeod");
  constexpr std::int64_t gross = 10'000'000;
  struct Case {
    opening::OpeningYtd opening;
    const char* message;  // "" when accepted
  };
  // Rows with two faults fix the order of the checks: a gross of -1 dated "2026-2-28" gets the
  // date message, and CPP of 423046 with CPP2 of 99999999 gets the CPP message. Limits are tested
  // at the cent: for 2025, 999,999 + 500,000 + 500,001 = 2,000,000 equals the gross and passes,
  // and one cent more is refused. In the last row the deductions, the largest 64-bit value plus 1,
  // can't be added up, which has to give a message of its own instead of a wrapped sum that looks
  // small.
  const Case cases[] = {
      {ytd(ada + 1, 2026, gross), "Employee not found."},
      {ytd(ada, 2026, 0, 0, 0, 0, 0, 0, "2025-12-31"), "Enter the last pay date the amounts cover, in 2026."},
      {ytd(ada, 2026, gross, 0, 0, 0, 0, 0, "2026-02-30"), "Enter the last pay date the amounts cover, in 2026."},
      {ytd(ada, 2026, -1, 0, 0, 0, 0, 0, "2026-2-28"), "Enter the last pay date the amounts cover, in 2026."},
      {ytd(ada, 2026, gross, 0, 0, 0, 0, -1), "Amounts can't be negative."},
      {ytd(ada, 2026, gross, 423045), ""},
      {ytd(ada, 2026, gross, 423046, 99999999), "Ada MacLeod's CPP is more than the 2026 maximum of $4230.45."},
      {ytd(ada, 2026, gross, 0, 41600), ""},
      {ytd(ada, 2026, gross, 0, 41601), "Ada MacLeod's CPP2 is more than the 2026 maximum of $416.00."},
      {ytd(ada, 2026, gross, 0, 0, 112307), ""},
      {ytd(ada, 2026, gross, 0, 0, 112308), "Ada MacLeod's EI is more than the 2026 maximum of $1123.07."},
      {ytd(ada, 2027, gross, 435540, 42800, 116112), ""},
      {ytd(ada, 2027, gross, 435541), "Ada MacLeod's CPP is more than the 2027 maximum of $4355.40."},
      {ytd(ada, 2027, gross, 0, 42801), "Ada MacLeod's CPP2 is more than the 2027 maximum of $428.00."},
      {ytd(ada, 2027, gross, 0, 0, 116113), "Ada MacLeod's EI is more than the 2027 maximum of $1161.12."},
      // No table for 2025: no maximums, but the deductions still can't pass the gross.
      {ytd(ada, 2025, 2'000'000, 999'999, 500'000, 500'001), ""},
      {ytd(ada, 2025, 2'000'000, 999'999, 500'000, 500'002),
       "Ada MacLeod's deductions add up to more than their gross pay."},
      {ytd(ada, 2026, 100000, 4000, 0, 1000, 60000, 35000), ""},
      {ytd(ada, 2026, 100000, 4000, 0, 1000, 60000, 35001),
       "Ada MacLeod's deductions add up to more than their gross pay."},
      {ytd(ada, 2025, 5, std::numeric_limits<std::int64_t>::max(), 1), "Amounts are too large."},
  };
  // The rows share one set of books, so an accepted row stays stored while the later ones run. A
  // refused row must leave the stored records exactly as the accepted ones before it left them.
  for (const auto& c : cases) {
    auto before = b.written();
    EXPECT_EQ(saved(b, c.opening), c.message) << c.opening.year << " " << c.opening.cpp_cents;
    if (*c.message) EXPECT_EQ(b.written(), before) << c.message;
  }
  auto stored = opening::get(b.conn, ada, 2026);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->through_date, "2026-03-31");
  EXPECT_EQ((*stored)->provincial_tax_cents, 35000);  // the last accepted 2026 opening replaced the others
  EXPECT_EQ((*stored)->employee_id, ada);
  EXPECT_EQ((*stored)->year, 2026);

  // Outside the table's years the stored rows' own rule holds.
  EXPECT_NE(saved(b, ytd(ada, 1999, 100)).find("CHECK constraint failed"), std::string::npos);
  // All amounts at zero means delete, so no 1999 row is inserted and the table's constraint has
  // nothing to refuse.
  EXPECT_EQ(saved(b, ytd(ada, 1999, 0)), "");
}

TEST(PayrollOpenings, AllZeroDeletesAndVacationOwedIsKeptAboveZeroOnly) {
  Books b;
  auto ada = b.person("Ada", "MacLeod");
  ASSERT_EQ(saved(b, ytd(ada, 2026, 50000, 2000)), "");
  ASSERT_TRUE(opening::set_vacation_owed(b.conn, ada, 12345));
  EXPECT_EQ(*opening::vacation_owed(b.conn, ada), 12345);
  ASSERT_TRUE(opening::set_vacation_owed(b.conn, ada, 500));
  // The second call replaces the first amount: 500, not 12345 + 500 = 12845.
  EXPECT_EQ(*opening::vacation_owed(b.conn, ada), 500);
  EXPECT_EQ(*opening::employees_with(b.conn, 2026), std::vector<std::int64_t>{ada});
  EXPECT_EQ(failure(opening::set_vacation_owed(b.conn, ada, -1)), "Vacation pay owed can't be negative.");
  EXPECT_EQ(failure(opening::set_vacation_owed(b.conn, ada + 1, 5)), "Employee not found.");

  // Even a save that only deletes needs a through date within the year; the cases above refuse all
  // zeros for 2026 dated 2025-12-31.
  ASSERT_EQ(saved(b, ytd(ada, 2026, 0, 0, 0, 0, 0, 0, "2026-01-01")), "");
  ASSERT_TRUE(opening::set_vacation_owed(b.conn, ada, 0));
  EXPECT_EQ(b.count("SELECT count(*) FROM payroll_openings"), 0);
  EXPECT_EQ(b.count("SELECT count(*) FROM payroll_opening_vacation"), 0);
  EXPECT_TRUE(opening::employees_with(b.conn, 2026)->empty());
}

TEST(PayrollOpenings, APostedRunOfTheYearLocksItUntilVoided) {
  Books b;
  auto ada = b.add(run_books::hourly("Ada", "MacLeod"));
  auto idle = run_books::hourly("Zed", "Zwicker");
  // With no default hours Zed still gets a stub in the run, but one without pay, which the lock
  // check below relies on.
  idle.default_hours = 0;
  auto zed = b.add(idle);
  ASSERT_EQ(saved(b, ytd(ada, 2026, 50000, 2000)), "");
  auto run_id = b.run();
  ASSERT_TRUE(runs::post(b.conn, run_id));
  EXPECT_EQ(b.detail(run_id).stubs.size(), 2u);

  const std::string locked =
      " already has pay runs posted in 2026, worked out from the amounts as they were. Void those runs to change "
      "these.";
  auto before = b.written();
  // These are the very amounts already stored, so the lock refuses the save as such, not just a
  // difference in the figures.
  EXPECT_EQ(saved(b, ytd(ada, 2026, 50000, 2000)), "Ada MacLeod" + locked);
  // Even a stub without pay locks, and the lock comes before the date check.
  EXPECT_EQ(saved(b, ytd(zed, 2026, 1, 0, 0, 0, 0, 0, "bad")), "Zed Zwicker" + locked);
  EXPECT_EQ(b.written(), before);
  // The lock goes by year: the posted run is paid in 2026, so the 2027 opening can still be saved.
  EXPECT_EQ(saved(b, ytd(ada, 2027, 70000)), "");
  auto rows = opening::list(b.conn, 2026);
  ASSERT_TRUE(rows);
  EXPECT_TRUE((*rows)[0].locked);
  ASSERT_TRUE((*rows)[0].opening);
  EXPECT_EQ((*rows)[0].opening->gross_cents, 50000);

  ASSERT_TRUE(runs::void_run(b.conn, run_id));
  EXPECT_EQ(saved(b, ytd(ada, 2026, 60000, 2000)), "");
  EXPECT_FALSE(*opening::has_runs(b.conn, zed, 2026));
}

TEST(PayrollOpenings, CountInTheNextRunsYearToDateMaximumsAndVacationBalance) {
  Books b;
  auto e = run_books::hourly("Ada", "MacLeod");
  e.vacation_pay_mode = "accrue";
  auto ada = b.add(e);
  // CPP of 423045 is exactly the 2026 maximum, which leaves the run nothing to deduct. EI of 3
  // cents is small enough to show how the employer's share is rounded.
  ASSERT_EQ(saved(b, ytd(ada, 2026, 6'000'000, 423045, 0, 3, 500000, 300000, "2026-02-27")), "");
  ASSERT_TRUE(opening::set_vacation_owed(b.conn, ada, 40000));
  auto stub = b.detail(b.run()).stubs[0];
  EXPECT_EQ(stub.current.cpp_cents, 0);  // the year's CPP was all taken before the switch
  EXPECT_EQ(stub.ytd.gross_cents, 6'000'000 + stub.current.gross_cents);
  EXPECT_EQ(stub.ytd.cpp_cents, 423045);
  // An opening holds no employer amounts. The employer's CPP is taken as equal to the employee's,
  // so the opening adds 423045 here too.
  EXPECT_EQ(stub.ytd.employer_cpp_cents, 423045 + stub.current.employer_cpp_cents);
  // Employer EI of the opening: (3 × 14 + 5) div 10 = 4.
  EXPECT_EQ(stub.ytd.employer_ei_cents, 4 + stub.current.employer_ei_cents);
  EXPECT_EQ(stub.vacation_balance_cents, 40000 + stub.current.vacation_accrued_cents);
}

TEST(PayrollOpenings, ListsCurrentEmployeesBeforeFormerOnes) {
  Books b;
  // By name Arsenault would come before Zinck, so the order expected below can only come from the
  // termination date.
  auto gone = run_books::hourly("Amy", "Arsenault");
  gone.termination_date = "2026-02-01";
  b.add(gone);
  b.person("Zoe", "Zinck");
  auto rows = opening::list(b.conn, 2026);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].employee_name, "Zoe Zinck");
  EXPECT_EQ((*rows)[1].employee_name, "Amy Arsenault");
}

TEST(PayrollOpenings, DollarsBecomeCentsWithHalvesToEvenAndNeverZeroOnOverflow) {
  using namespace decimal_literals;
  // 0.125 dollars is 12.5 cents and goes to the even 12, while 0.135 is 13.5 cents and goes to 14.
  // 0.1251 is past the half, so it becomes 13. Negative amounts mirror the positive ones.
  const std::pair<Decimal, std::int64_t> cases[] = {{"4230.45"_dec, 423045}, {"0.125"_dec, 12},   {"0.135"_dec, 14},
                                                    {"0.1251"_dec, 13},      {"-0.125"_dec, -12}, {"-0.135"_dec, -14},
                                                    {"85000"_dec, 8500000}};
  for (auto [dollars, cents] : cases) EXPECT_EQ(*opening::to_cents(dollars), cents) << dollars;
  // This many dollars exceeds what 64 bits can hold in cents. It must be a failure and not 0,
  // because an opening whose amounts are all 0 is deleted.
  EXPECT_EQ(failure(opening::to_cents("99999999999999999999"_dec)), "Amounts are too large.");
}
