#pragma once
// The statutory payroll figures of each supported year, built into the program: federal and
// provincial income-tax brackets, CPP, CPP2 and EI, and the provincial employment standards
// that pay runs apply. Constant data; every lookup answers a reference into it.
#include <cstdint>
#include <span>
#include <string_view>

#include "decimal.hpp"
#include "error.hpp"

namespace payroll::rates {

// Tax for a bracket is rate × annual income − constant.
struct Bracket {
  Decimal threshold;
  Decimal rate;
  Decimal constant;
};

// One effective-dated entry for a province of employment.
struct ProvinceRates {
  std::string_view code;
  std::string_view name;
  std::string_view effective_from;
  std::span<const Bracket> brackets;
  Decimal basic_personal_amount;
  std::int64_t vacation_bp;
  std::int64_t senior_vacation_bp;
  std::int64_t senior_vacation_years;
  std::uint64_t overtime_after_weekly_hours;
  bool overtime_on_regular_wage;
};

struct TaxYear {
  std::int32_t year;
  std::span<const Bracket> federal_brackets;  // at least five: the personal-amount taper reads rows 4 and 5
  std::span<const ProvinceRates> provinces;
  Decimal cpp_basic_exemption;
  Decimal cpp_rate;
  Decimal cpp_base_rate;
  Decimal cpp_max_contribution;
  Decimal cpp_base_max_contribution;
  Decimal ympe;
  Decimal cpp2_rate;
  Decimal yampe;
  Decimal cpp2_max_contribution;
  Decimal ei_rate;
  Decimal ei_max_insurable;
  Decimal ei_max_premium;
  Decimal ei_employer_factor;
  Decimal federal_bpa_max;
  Decimal federal_bpa_min;
  Decimal canada_employment_amount;

  // The entry for the province in force on the pay date: the latest on or before it,
  // dates compared as text; of entries starting the same day, the last listed.
  Result<const ProvinceRates*> province(std::string_view code, std::string_view pay_date) const;
};

// The table of the pay date's year, read from its first four characters.
Result<const TaxYear*> for_pay_date(std::string_view pay_date);

// Every year carried, oldest first.
std::span<const TaxYear> all_years();

}  // namespace payroll::rates
