/*
 * Holds the payroll rates as compile-time tables and picks the right one for a pay date. A lookup
 * takes two steps: for_pay_date() finds the year's table, then TaxYear::province() finds the row
 * in force in that province on the same date. Both return pointers into static data, valid for the
 * life of the program, and fail with a message when nothing matches. Adding a year means adding
 * its brackets, its province rows and an entry in years.
 */
#include "payroll/rates.hpp"

#include <string>

#include "payroll/mod.hpp"

namespace payroll::rates {
namespace {

using namespace decimal_literals;

// Each row gives an income threshold, the rate from there, and a constant that makes up for the
// lower rates beneath it, so income × rate − constant covers the whole income. At 58523 the first
// two rows meet: 0.14 × 58523 and 0.205 × 58523 − 3804 both come to about 8193.22.
constexpr Bracket federal_2026[] = {
    {"0"_dec, "0.14"_dec, "0"_dec},          {"58523"_dec, "0.205"_dec, "3804"_dec},
    {"117045"_dec, "0.26"_dec, "10241"_dec}, {"181440"_dec, "0.29"_dec, "15685"_dec},
    {"258482"_dec, "0.33"_dec, "26024"_dec},
};

constexpr Bracket federal_2027[] = {
    {"0"_dec, "0.14"_dec, "0"_dec},          {"60044"_dec, "0.205"_dec, "3903"_dec},
    {"120088"_dec, "0.26"_dec, "10508"_dec}, {"186157"_dec, "0.29"_dec, "16092"_dec},
    {"265203"_dec, "0.33"_dec, "26701"_dec},
};

constexpr Bracket ns_2026[] = {
    {"0"_dec, "0.0879"_dec, "0"_dec},         {"30995"_dec, "0.1495"_dec, "1909"_dec},
    {"61991"_dec, "0.1667"_dec, "2976"_dec},  {"97417"_dec, "0.1750"_dec, "3784"_dec},
    {"157124"_dec, "0.2100"_dec, "9283"_dec},
};

constexpr Bracket ns_2027[] = {
    {"0"_dec, "0.0879"_dec, "0"_dec},         {"32080"_dec, "0.1495"_dec, "1976"_dec},
    {"64160"_dec, "0.1667"_dec, "3080"_dec},  {"100827"_dec, "0.1750"_dec, "3917"_dec},
    {"162624"_dec, "0.2100"_dec, "9608"_dec},
};

constexpr Bracket nb_2026[] = {
    {"0"_dec, "0.094"_dec, "0"_dec},
    {"52333"_dec, "0.14"_dec, "2407"_dec},
    {"104666"_dec, "0.16"_dec, "4501"_dec},
    {"193861"_dec, "0.195"_dec, "11286"_dec},
};

constexpr Bracket nb_2027[] = {
    {"0"_dec, "0.094"_dec, "0"_dec},
    {"53693"_dec, "0.14"_dec, "2470"_dec},
    {"107388"_dec, "0.16"_dec, "4618"_dec},
    {"198902"_dec, "0.195"_dec, "11579"_dec},
};

// Prince Edward Island's five brackets, and the sixth from 200000 added from July 2026.
#define BEX_PE_FIVE_BRACKETS                                                                                        \
  {"0"_dec, "0.095"_dec, "0"_dec}, {"33928"_dec, "0.1347"_dec, "1347"_dec}, {"65820"_dec, "0.166"_dec, "3407"_dec}, \
      {"106890"_dec, "0.1762"_dec, "4497"_dec}, {                                                                   \
    "142520"_dec, "0.19"_dec, "6464"_dec                                                                            \
  }

constexpr Bracket pe_five[] = {BEX_PE_FIVE_BRACKETS};
// The added row's constant builds on the fifth: 6464 + 200000 × (0.21 − 0.19) = 10464.
constexpr Bracket pe_2026_six[] = {BEX_PE_FIVE_BRACKETS, {"200000"_dec, "0.21"_dec, "10464"_dec}};
// The lower top rate gives a smaller constant: 6464 + 200000 × (0.20 − 0.19) = 8464.
constexpr Bracket pe_2027[] = {BEX_PE_FIVE_BRACKETS, {"200000"_dec, "0.20"_dec, "8464"_dec}};
#undef BEX_PE_FIVE_BRACKETS

constexpr Bracket nl_2026[] = {
    {"0"_dec, "0.087"_dec, "0"_dec},          {"44678"_dec, "0.145"_dec, "2591"_dec},
    {"89354"_dec, "0.158"_dec, "3753"_dec},   {"159528"_dec, "0.178"_dec, "6943"_dec},
    {"223340"_dec, "0.198"_dec, "11410"_dec}, {"285319"_dec, "0.208"_dec, "14263"_dec},
    {"570638"_dec, "0.213"_dec, "17117"_dec}, {"1141275"_dec, "0.218"_dec, "22823"_dec},
};

constexpr Bracket nl_2027[] = {
    {"0"_dec, "0.087"_dec, "0"_dec},          {"46152"_dec, "0.145"_dec, "2677"_dec},
    {"92303"_dec, "0.158"_dec, "3877"_dec},   {"164792"_dec, "0.178"_dec, "7173"_dec},
    {"230710"_dec, "0.198"_dec, "11787"_dec}, {"294734"_dec, "0.208"_dec, "14734"_dec},
    {"589469"_dec, "0.213"_dec, "17681"_dec}, {"1178938"_dec, "0.218"_dec, "23576"_dec},
};

constexpr std::string_view nova_scotia = "Nova Scotia";
constexpr std::string_view new_brunswick = "New Brunswick";
constexpr std::string_view prince_edward_island = "Prince Edward Island";
constexpr std::string_view newfoundland = "Newfoundland and Labrador";

// Vacation: 4 %, and 6 % from the listed years of service; then the weekly overtime hours.
constexpr ProvinceRates provinces_2026[] = {
    {"NS", nova_scotia, "2026-01-01", ns_2026, "11932"_dec, 400, 600, 7, 48, true},
    {"NB", new_brunswick, "2026-01-01", nb_2026, "13664"_dec, 400, 600, 8, 44, false},
    {"PE", prince_edward_island, "2026-01-01", pe_five, "15000"_dec, 400, 600, 8, 48, true},
    {"PE", prince_edward_island, "2026-06-30", pe_five, "15000"_dec, 400, 600, 5, 44, true},
    {"PE", prince_edward_island, "2026-07-01", pe_2026_six, "15000"_dec, 400, 600, 5, 44, true},
    {"NL", newfoundland, "2026-01-01", nl_2026, "11188"_dec, 400, 600, 15, 40, false},
    {"NL", newfoundland, "2026-07-01", nl_2026, "15000"_dec, 400, 600, 15, 40, false},
};

// A province needs a row dated 1 January, or pay dates before its first row find nothing. A change
// during the year is a further row with its own start date, as in the 2026 table.
constexpr ProvinceRates provinces_2027[] = {
    {"NS", nova_scotia, "2027-01-01", ns_2027, "12350"_dec, 400, 600, 7, 48, true},
    {"NB", new_brunswick, "2027-01-01", nb_2027, "14019"_dec, 400, 600, 8, 44, false},
    {"PE", prince_edward_island, "2027-01-01", pe_2027, "15000"_dec, 400, 600, 5, 44, true},
    {"NL", newfoundland, "2027-01-01", nl_2027, "15495"_dec, 400, 600, 15, 40, false},
};

// The maximums are stored, not computed, so they must be changed along with the figures behind
// them. For 2026, CPP is (74600 − 3500) × 0.0595 = 4230.45, CPP2 is (85000 − 74600) × 0.04 =
// 416.00 and EI is 68900 × 0.0163 = 1123.07. Opening amounts are checked against these same
// fields.
constexpr TaxYear years[] = {
    {
        .year = 2026,
        .federal_brackets = federal_2026,
        .provinces = provinces_2026,
        .cpp_basic_exemption = "3500"_dec,
        .cpp_rate = "0.0595"_dec,
        .cpp_base_rate = "0.0495"_dec,
        .cpp_max_contribution = "4230.45"_dec,
        .cpp_base_max_contribution = "3519.45"_dec,
        .ympe = "74600"_dec,
        .cpp2_rate = "0.04"_dec,
        .yampe = "85000"_dec,
        .cpp2_max_contribution = "416.00"_dec,
        .ei_rate = "0.0163"_dec,
        .ei_max_insurable = "68900"_dec,
        .ei_max_premium = "1123.07"_dec,
        .ei_employer_factor = "1.4"_dec,
        .federal_bpa_max = "16452"_dec,
        .federal_bpa_min = "14829"_dec,
        .canada_employment_amount = "1501"_dec,
    },
    {
        .year = 2027,
        .federal_brackets = federal_2027,
        .provinces = provinces_2027,
        .cpp_basic_exemption = "3500"_dec,
        // The base rate has been 4.95 % since 2003 and the first additional rate 1 % since
        // 2024; the maxima follow from them on this year's YMPE and exemption.
        .cpp_rate = "0.0595"_dec,
        .cpp_base_rate = "0.0495"_dec,
        .cpp_max_contribution = "4355.40"_dec,
        .cpp_base_max_contribution = "3623.40"_dec,
        .ympe = "76700"_dec,
        .cpp2_rate = "0.04"_dec,
        .yampe = "87400"_dec,
        .cpp2_max_contribution = "428.00"_dec,
        .ei_rate = "0.0164"_dec,
        .ei_max_insurable = "70800"_dec,
        .ei_max_premium = "1161.12"_dec,
        .ei_employer_factor = "1.4"_dec,
        .federal_bpa_max = "16879"_dec,
        .federal_bpa_min = "15214"_dec,
        .canada_employment_amount = "1540"_dec,
    },
};

}  // namespace

// "2026-07-15" gives the 2026 table. Text shorter than four characters, or not starting with a
// number, is an invalid date; a readable year without a table gets its own message.
Result<const TaxYear*> for_pay_date(std::string_view pay_date) {
  // Only the first four bytes name the year; the rest of the date plays no part here.
  auto read = pay_date.size() < 4 ? std::nullopt : read_int32(pay_date.substr(0, 4));
  if (!read) return invalid("Invalid pay date.");
  std::int32_t year = *read;
  // The loop must take each table by reference, since the address of the element itself is
  // returned.
  for (const auto& table : years)
    if (table.year == year) return &table;
  return invalid("Payroll rates for " + std::to_string(year) + " aren't in this version of Bexlor Accounting.");
}

// Picks the latest row of the province that has started by the pay date. For PE, 2026-06-29 gets
// the January row, 2026-06-30 the row of that day and 2026-08-01 the July one. The date's year is
// not compared with the table's, so the table should come from for_pay_date() with the same date.
Result<const ProvinceRates*> TaxYear::province(std::string_view code, std::string_view pay_date) const {
  const ProvinceRates* found = nullptr;
  for (const auto& entry : provinces) {
    // Dates compare as text, so pay_date must be a full year-month-day: "2026" alone sorts before
    // "2026-01-01" and would match no row.
    if (entry.code != code || entry.effective_from > pay_date) continue;
    // Keeping the latest start means the rows need not be in date order; if two share a date, the
    // one listed later wins.
    if (!found || entry.effective_from >= found->effective_from) found = &entry;
  }
  if (found) return found;
  return invalid("Payroll for province " + std::string(code) +
                 " isn't available yet. Bexlor Accounting supports employees working in Nova Scotia, New "
                 "Brunswick, Prince Edward Island, and Newfoundland and Labrador.");
}

std::span<const TaxYear> all_years() { return years; }

}  // namespace payroll::rates
