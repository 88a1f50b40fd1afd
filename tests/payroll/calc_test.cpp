/*
 * Tests the payroll deduction calculation and the small date and frequency helpers around it.
 * Worked cases supply a pay date, which selects the rate year; that year helps build the input and
 * is then used for the calculation. Results are compared as exact decimals with the expected
 * figures, and the helpers are checked from tables of edge cases.
 */
#include <gtest/gtest.h>

#include "worked_cases.hpp"

using payroll::calc::Deductions;
using worked::dec;
using worked::WorkedCase;

namespace {

// The same rate year goes into building the input and into the calculation; mixing two years would
// give figures that belong to neither.
Deductions calculate(const WorkedCase& c) {
  const auto& year = *payroll::rates::for_pay_date(c.pay_date).value();
  return payroll::calc::calculate(year, worked::input_for(c, year));
}

// Each figure must already be rounded to at most two decimals, since a finer fraction could not be
// paid or posted in cents.
void expect_in_cents(const Deductions& d) {
  for (const Decimal* figure :
       {&d.cpp, &d.cpp2, &d.ei, &d.federal_tax, &d.provincial_tax, &d.employer_cpp, &d.employer_cpp2, &d.employer_ei}) {
    EXPECT_LE(figure->scale(), 2) << *figure;
    EXPECT_FALSE(figure->is_negative()) << *figure;
  }
}

}  // namespace

TEST(Calculate, WorkedCasesAgreeWithTheAgencyFormulas) {
  for (const auto& c : worked::worked_cases) {
    SCOPED_TRACE(c.label);
    auto d = calculate(c);
    EXPECT_EQ(d.cpp, dec(c.expected[0]));
    EXPECT_EQ(d.cpp2, dec(c.expected[1]));
    EXPECT_EQ(d.ei, dec(c.expected[2]));
    EXPECT_EQ(d.federal_tax, dec(c.expected[3]));
    EXPECT_EQ(d.provincial_tax, dec(c.expected[4]));
    // The employer matches the employee's CPP and CPP2 exactly, while employer EI has its own
    // expected figure.
    EXPECT_EQ(d.employer_cpp, d.cpp);
    EXPECT_EQ(d.employer_cpp2, d.cpp2);
    EXPECT_EQ(d.employer_ei, dec(c.expected[5]));
    expect_in_cents(d);
  }
}

// Earlier earnings of 1000.00 are given so that year-to-date pay alone can't cause a deduction or
// a refund when the current pay is zero or negative.
TEST(Calculate, NoPayOrNegativePayDeductsNothing) {
  for (const char* gross : {"0", "-250.00"})
    for (const char* date : {"2026-04-15", "2027-04-15"})
      for (const char* province : {"NS", "NB", "PE", "NL"}) {
        SCOPED_TRACE(std::string(gross) + " " + date + " " + province);
        auto d = calculate({.label = "",
                            .pay_date = date,
                            .province = province,
                            .frequency = "weekly",
                            .gross = gross,
                            .ytd_gross = "1000.00"});
        for (const Decimal* figure : {&d.cpp, &d.cpp2, &d.ei, &d.federal_tax, &d.provincial_tax, &d.employer_cpp,
                                      &d.employer_cpp2, &d.employer_ei})
          EXPECT_TRUE(figure->is_zero()) << *figure;
      }
}

TEST(CppMonths, CountTheMonthsAfterThe18thBirthdayThroughThe70th) {
  struct Case {
    std::optional<std::string_view> birth;
    const char* pay_date;
    std::uint32_t months;
    bool in_pay_month;
  };
  // Only months matter, not days: someone born on March 31 and paid on March 1 is treated as
  // turning 18 that March, so counting starts in April and gives 9. Turning 70 in July counts July
  // itself, giving 7. No birth date means the full 12.
  const Case cases[] = {
      {std::nullopt, "2026-03-15", 12, true}, {"2008-03-31", "2026-03-01", 9, false},  // 18 in March: April to December
      {"2008-03-31", "2026-04-30", 9, true},  {"1956-07-20", "2026-07-01", 7, true},   // 70 in July: January to July
      {"1956-07-20", "2026-08-31", 7, false}, {"1956-12-01", "2026-12-31", 12, true},
      {"2008-12-01", "2026-12-31", 0, false}, {"1950-01-01", "2026-01-15", 0, false},
      {"2010-05-05", "2026-05-05", 0, false}, {"abcd-ef-gh", "2026-05-05", 0, false},  // read as year 0: never in range
      {"1990-06-15", "2026", 12, true},                                                // pay month read as 1
  };
  for (const auto& c : cases) {
    auto got = payroll::calc::cpp_months(c.birth, c.pay_date);
    EXPECT_EQ(got.months, c.months) << c.birth.value_or("none") << " " << c.pay_date;
    EXPECT_EQ(got.in_pay_month, c.in_pay_month) << c.birth.value_or("none") << " " << c.pay_date;
  }
}

TEST(YearMonth, ReadsTheYearAndMonthWithTheirDefaults) {
  struct Case {
    const char* text;
    std::int32_t year, month;
  };
  // The rows fit a year read from the first four characters and a month from the sixth and
  // seventh. In "2026-3-15" those two are "3-", which is no number, so the month falls back to 1.
  // An unreadable year becomes 0, and a leading sign is accepted.
  const Case cases[] = {
      {"2026-03-15", 2026, 3}, {"2026-12", 2026, 12},  {"2026-3-15", 2026, 1}, {"202", 0, 1},          {"", 0, 1},
      {"abcd-07-01", 0, 7},    {"+999-+4-01", 999, 4}, {"-001-07", -1, 7},     {"2026-xx-01", 2026, 1}};
  for (const auto& c : cases) {
    auto got = payroll::calc::year_month(c.text);
    EXPECT_EQ(got.year, c.year) << c.text;
    EXPECT_EQ(got.month, c.month) << c.text;
  }
}

TEST(PeriodsPerYear, TakesTheFourExactWords) {
  EXPECT_EQ(payroll::periods_per_year("weekly").value(), 52u);
  EXPECT_EQ(payroll::periods_per_year("biweekly").value(), 26u);
  EXPECT_EQ(payroll::periods_per_year("semimonthly").value(), 24u);
  EXPECT_EQ(payroll::periods_per_year("monthly").value(), 12u);
  // Matching is exact: a capital letter or a trailing space is enough to be refused.
  for (const char* word : {"Weekly", "fortnightly", "monthly ", ""}) {
    auto got = payroll::periods_per_year(word);
    ASSERT_FALSE(got) << word;
    EXPECT_EQ(got.error().message(), "Choose a pay frequency.");
  }
}
