#pragma once
// Source deductions of one pay by the annualised method for regular pay: the pay is
// projected to a year over the pay periods, the annual tax worked out from the brackets and
// the non-refundable credits, and divided back to one pay. Pure and allocation-free.
#include <cstdint>
#include <optional>
#include <string_view>

#include "decimal.hpp"
#include "payroll/rates.hpp"

namespace payroll::calc {

// In dollars; the pay-stub recalculation builds each amount from cents.
struct DeductionInput {
  Decimal gross;
  Decimal pre_tax_deductions;  // lowers taxable income only, not CPP or EI
  Decimal ytd_gross;           // earlier in the same calendar year
  Decimal ytd_cpp;
  Decimal ytd_cpp2;
  Decimal ytd_ei;
  const rates::ProvinceRates* province = nullptr;  // in force on the pay date; never null
  std::uint32_t periods = 0;                       // 52, 26, 24 or 12
  std::uint32_t cpp_months = 0;                    // 0 to 12
  std::optional<Decimal> federal_claim;            // none: the federal basic personal amount
  std::optional<Decimal> provincial_claim;         // none: the province's basic personal amount
  bool cpp_applies = true;                         // the pay month is a CPP month and the employee isn't exempt
  bool ei_exempt = false;
};

// Every figure rounded to cents, never negative.
struct Deductions {
  Decimal cpp;
  Decimal cpp2;
  Decimal ei;
  Decimal federal_tax;
  Decimal provincial_tax;
  Decimal employer_cpp;
  Decimal employer_cpp2;
  Decimal employer_ei;
};

Deductions calculate(const rates::TaxYear& year, const DeductionInput& input);

struct CppMonths {
  std::uint32_t months;  // months of the pay year in which CPP applies
  bool in_pay_month;     // whether it applies in the pay date's month
};

// CPP applies from the month after the 18th birthday through the month of the 70th; with no
// birth date, all year. Days of the month play no part.
CppMonths cpp_months(std::optional<std::string_view> birth_date, std::string_view pay_date);

struct YearMonth {
  std::int32_t year;
  std::int32_t month;
};

// Year from the first four characters (0 when unreadable), month from the sixth and
// seventh (1 when unreadable).
YearMonth year_month(std::string_view date);

}  // namespace payroll::calc
