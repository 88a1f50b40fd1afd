/*
 * Checks the built-in payroll rate tables and the two lookups that pick from them. A pay date
 * first selects a tax year through for_pay_date, and that year's province method then selects the
 * provincial entry in force on the date. The derived figures in the tables, bracket constants and
 * yearly maximums, are recomputed from thresholds and rates, so a typing error in either shows up
 * as a mismatch. The rest pins down the edges of both lookups: odd dates, unknown codes, changes
 * within a year and entries that start on the same day.
 */
#include <gtest/gtest.h>

#include <string>

#include "payroll/rates.hpp"

using namespace decimal_literals;
using payroll::rates::Bracket;
using payroll::rates::ProvinceRates;
using payroll::rates::TaxYear;

namespace {

// Success gives "no failure" here, so a lookup that unexpectedly succeeds shows up as a readable
// mismatch against the expected message.
std::string failure(const Result<const TaxYear*>& got) { return got ? "no failure" : got.error().message(); }
std::string failure(const Result<const ProvinceRates*>& got) { return got ? "no failure" : got.error().message(); }

// Meant for dates the tables cover: the result is unwrapped without a check. The reference is to
// the looked-up year itself, not a copy.
const TaxYear& year_of(const char* date) { return *payroll::rates::for_pay_date(date).value(); }

const std::string province_message_tail =
    " isn't available yet. Bexlor Accounting supports employees working in Nova Scotia, New Brunswick, "
    "Prince Edward Island, and Newfoundland and Labrador.";

// Each constant is the whole-dollar rounding of the tax that the lower rates leave out below
// the bracket: the sum of threshold × (rate − previous rate) over the brackets so far.
void expect_constants_follow(std::span<const Bracket> brackets, const std::string& label) {
  // Stops the helper before brackets[0] is read from an empty table; the calling test carries on
  // with its next table.
  ASSERT_FALSE(brackets.empty()) << label;
  EXPECT_EQ(brackets[0].threshold, Decimal()) << label;
  EXPECT_EQ(brackets[0].constant, Decimal()) << label;
  // The sum is kept unrounded and rounded only for each comparison, so rounding differences don't
  // build up from row to row. With rates of 10 %, 15 % and 20 % from 0, 50,000 and 100,000, the
  // constants would be 0, then 50,000 × 0.05 = 2,500, then 2,500 + 100,000 × 0.05 = 7,500.
  Decimal left_out;
  for (std::size_t i = 1; i < brackets.size(); ++i) {
    EXPECT_GT(brackets[i].threshold, brackets[i - 1].threshold) << label << " row " << i + 1;
    left_out += brackets[i].threshold * (brackets[i].rate - brackets[i - 1].rate);
    EXPECT_EQ(brackets[i].constant, left_out.round_to(0)) << label << " row " << i + 1;
  }
}

}  // namespace

TEST(RateTables, EveryBracketConstantAndMaximumFollowsFromThresholdsAndRates) {
  // Adding or dropping a tax year means changing this count.
  ASSERT_EQ(payroll::rates::all_years().size(), 2u);
  for (const auto& year : payroll::rates::all_years()) {
    const std::string y = std::to_string(year.year);
    EXPECT_GE(year.federal_brackets.size(), 5u);
    expect_constants_follow(year.federal_brackets, y + " federal");
    for (const auto& province : year.provinces)
      expect_constants_follow(province.brackets,
                              y + " " + std::string(province.code) + " from " + std::string(province.effective_from));
    // The maximums are compared without rounding, so each must be the exact product. For 2027 the
    // pensionable range is 73,200: 73,200 × 0.0595 = 4355.40, and 73,200 × 0.0495 = 3623.40, the
    // two figures checked at the end.
    Decimal pensionable = year.ympe - year.cpp_basic_exemption;
    EXPECT_EQ(year.cpp_max_contribution, year.cpp_rate * pensionable) << y;
    EXPECT_EQ(year.cpp_base_max_contribution, year.cpp_base_rate * pensionable) << y;
    EXPECT_EQ(year.cpp2_max_contribution, year.cpp2_rate * (year.yampe - year.ympe)) << y;
    EXPECT_EQ(year.ei_max_premium, year.ei_rate * year.ei_max_insurable) << y;
    // The base rate has been 4.95 % since 2003, the first additional rate 1 % since 2024.
    EXPECT_EQ(year.cpp_base_rate, "0.0495"_dec) << y;
    EXPECT_EQ(year.cpp_rate, "0.0595"_dec) << y;
  }
  EXPECT_EQ(year_of("2027-01-01").cpp_max_contribution, "4355.40"_dec);
  EXPECT_EQ(year_of("2027-01-01").cpp_base_max_contribution, "3623.40"_dec);
}

TEST(RateTables, PayDateChoosesTheYearByItsFirstFourCharacters) {
  EXPECT_EQ(year_of("2026-01-01").year, 2026);
  EXPECT_EQ(year_of("2027-12-31").year, 2027);
  // Nothing after the fourth character is looked at, so this lookup is no check that the date is
  // valid.
  EXPECT_EQ(year_of("2026").year, 2026);
  EXPECT_EQ(year_of("2026 and anything after").year, 2026);
  EXPECT_EQ(failure(payroll::rates::for_pay_date("2025-12-31")),
            "Payroll rates for 2025 aren't in this version of Bexlor Accounting.");
  EXPECT_EQ(failure(payroll::rates::for_pay_date("2028-01-01")),
            "Payroll rates for 2028 aren't in this version of Bexlor Accounting.");
  // The four characters are read as a signed number, and the message shows that number, not the
  // text: "+202" becomes 202 and "-001" becomes -1.
  EXPECT_EQ(failure(payroll::rates::for_pay_date("+202-01-01")),
            "Payroll rates for 202 aren't in this version of Bexlor Accounting.");
  EXPECT_EQ(failure(payroll::rates::for_pay_date("-001")),
            "Payroll rates for -1 aren't in this version of Bexlor Accounting.");
  // Fewer than four characters, a character that isn't part of the number, a leading space or a
  // second sign all make the date invalid rather than a year without rates.
  for (const char* bad : {"abcd-01-01", "20a6-01-01", "202", "", "+-12", "+", " 2026-01-01"})
    EXPECT_EQ(failure(payroll::rates::for_pay_date(bad)), "Invalid pay date.") << bad;
}

TEST(RateTables, TheLatestProvincialEntryOnOrBeforeThePayDateApplies) {
  const auto& y2026 = year_of("2026-06-01");
  struct Case {
    const char* code;
    const char* date;
    std::int64_t senior_years;
    std::uint64_t overtime_hours;
    std::size_t brackets;
    Decimal personal_amount;
  };
  // PE changes twice within days: on 2026-06-30 the vacation years and overtime hours drop, and on
  // 2026-07-01 a sixth bracket is added, so the days on either side are tested. Dates are compared
  // as text: "2026-07" sorts after "2026-06-30" but before "2026-07-01", so it gets the June entry
  // with five brackets.
  const Case cases[] = {
      {"PE", "2026-01-01", 8, 48, 5, "15000"_dec},  {"PE", "2026-06-29", 8, 48, 5, "15000"_dec},
      {"PE", "2026-06-30", 5, 44, 5, "15000"_dec},  {"PE", "2026-07-01", 5, 44, 6, "15000"_dec},
      {"PE", "2026-12-31", 5, 44, 6, "15000"_dec},  {"PE", "2026-07", 5, 44, 5, "15000"_dec},
      {"NL", "2026-06-30", 15, 40, 8, "11188"_dec}, {"NL", "2026-07-01", 15, 40, 8, "15000"_dec},
      {"NS", "2026-03-15", 7, 48, 5, "11932"_dec},  {"NB", "2026-03-15", 8, 44, 4, "13664"_dec},
  };
  for (const auto& c : cases) {
    auto got = y2026.province(c.code, c.date);
    ASSERT_TRUE(got) << c.code << " " << c.date << ": " << failure(got);
    EXPECT_EQ((*got)->code, c.code);
    EXPECT_EQ((*got)->senior_vacation_years, c.senior_years) << c.code << " " << c.date;
    EXPECT_EQ((*got)->overtime_after_weekly_hours, c.overtime_hours) << c.code << " " << c.date;
    EXPECT_EQ((*got)->brackets.size(), c.brackets) << c.code << " " << c.date;
    EXPECT_EQ((*got)->basic_personal_amount, c.personal_amount) << c.code << " " << c.date;
  }
  EXPECT_EQ((*y2026.province("PE", "2026-07-01"))->name, "Prince Edward Island");
  // The 2027 table has its own entries, so the amount is not carried over from the last 2026 one.
  EXPECT_EQ((*year_of("2027-01-01").province("NL", "2027-02-01"))->basic_personal_amount, "15495"_dec);
  // Codes must match exactly, including case: "ns" is refused although "NS" is known.
  for (const char* code : {"ON", "ns", "QC", ""})
    EXPECT_EQ(failure(y2026.province(code, "2026-05-01")),
              "Payroll for province " + std::string(code) + province_message_tail);
  // A known province with no entry in force yet on the date gets the same message as an unknown
  // one.
  EXPECT_EQ(failure(y2026.province("NS", "2025-12-31")), "Payroll for province NS" + province_message_tail);
}

TEST(RateTables, EntriesStartingTheSameDayGoToTheLastListed) {
  constexpr Bracket flat[] = {{"0"_dec, "0.10"_dec, "0"_dec}};
  // The entries are deliberately out of date order, with February listed after March, so neither
  // taking the last match nor stopping at the first later date would pass.
  const ProvinceRates entries[] = {
      {"NS", "Nova Scotia", "2026-01-01", flat, "1000"_dec, 400, 600, 7, 48, true},
      {"NS", "Nova Scotia", "2026-01-01", flat, "2000"_dec, 400, 600, 7, 48, true},
      {"NS", "Nova Scotia", "2026-03-01", flat, "3000"_dec, 400, 600, 7, 48, true},
      {"NS", "Nova Scotia", "2026-03-01", flat, "4000"_dec, 400, 600, 7, 48, true},
      {"NS", "Nova Scotia", "2026-02-01", flat, "5000"_dec, 400, 600, 7, 48, true},
  };
  // A copy of the year is changed, which leaves the shared table as it was for other tests. Its
  // provinces refer to the local array, so the array has to outlive the lookups.
  TaxYear year = year_of("2026-01-01");
  year.provinces = entries;
  // Both January entries qualify and the second wins. By 2026-03-01 all five qualify: the latest
  // start date decides first, and list position only settles the tie between 3000 and 4000.
  EXPECT_EQ((*year.province("NS", "2026-01-31"))->basic_personal_amount, "2000"_dec);
  EXPECT_EQ((*year.province("NS", "2026-02-15"))->basic_personal_amount, "5000"_dec);
  EXPECT_EQ((*year.province("NS", "2026-03-01"))->basic_personal_amount, "4000"_dec);
}
