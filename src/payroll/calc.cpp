#include "payroll/calc.hpp"

#include "payroll/mod.hpp"

namespace payroll::calc {
namespace {

using rates::Bracket;

const Decimal zero;

// The bracket an annual income falls in: the last whose threshold is at or below it.
const Bracket& bracket_for(std::span<const Bracket> brackets, const Decimal& income) {
  const Bracket* found = &brackets.front();
  for (const auto& bracket : brackets)
    if (bracket.threshold <= income) found = &bracket;
  return *found;
}

Decimal at_least_zero(const Decimal& value) { return max(value, zero); }

// A contribution or premium: never above what is left of its yearly maximum, never below 0.
Decimal capped(const Decimal& amount, const Decimal& yearly_max, const Decimal& taken_so_far) {
  return at_least_zero(min(amount, yearly_max - taken_so_far));
}

// Credits valued at a jurisdiction's lowest rate on the CPP and EI bases, each rounded.
Decimal contribution_credits(const Decimal& lowest_rate, const Decimal& cpp_base, const Decimal& ei_base) {
  return (lowest_rate * cpp_base).round_cents() + (lowest_rate * ei_base).round_cents();
}

// Annual tax from a bracket table less the listed credits, not below 0.
Decimal annual_tax(std::span<const Bracket> brackets, const Decimal& income, const Decimal& credits) {
  const Bracket& bracket = bracket_for(brackets, income);
  return at_least_zero((bracket.rate * income).round_cents() - bracket.constant - credits);
}

// K1: the personal amount valued at the lowest rate, the basic amount tapering from the
// fourth bracket's threshold down to the fifth's. The taper's one division comes last, so a
// credit that lands exactly on a half cent is rounded from its exact value.
Decimal federal_personal_credit(const rates::TaxYear& year, const Decimal& income,
                                const std::optional<Decimal>& claim) {
  const Decimal& lowest = year.federal_brackets.front().rate;
  const Decimal& taper_start = year.federal_brackets[3].threshold;
  const Decimal& taper_end = year.federal_brackets[4].threshold;
  if (claim) return (lowest * *claim).round_cents();
  if (income <= taper_start) return (lowest * year.federal_bpa_max).round_cents();
  if (income >= taper_end) return (lowest * year.federal_bpa_min).round_cents();
  Decimal taper =
      lowest * (income - taper_start) * (year.federal_bpa_max - year.federal_bpa_min) / (taper_end - taper_start);
  return (lowest * year.federal_bpa_max - taper).round_cents();
}

}  // namespace

Deductions calculate(const rates::TaxYear& year, const DeductionInput& in) {
  const Decimal periods = Decimal::from_int(in.periods);
  const Decimal months = Decimal::from_int(in.cpp_months);
  const Decimal twelve = Decimal::from_int(12);
  // x × M ÷ 12, the multiplication first so that a figure such as 4230.45 × 10 ÷ 12 =
  // 3525.375 keeps its exact half cent.
  auto prorated = [&](const Decimal& yearly) { return yearly * months / twelve; };
  const Decimal& gross = in.gross;

  const Decimal cpp_max = prorated(year.cpp_max_contribution).round_cents();
  Decimal cpp, cpp2;
  if (in.cpp_months != 0 && in.cpp_applies) {
    Decimal exemption = (year.cpp_basic_exemption / periods).truncate_cents();
    cpp = capped((year.cpp_rate * (gross - exemption)).round_cents(), cpp_max, in.ytd_cpp);
    Decimal ympe_share = prorated(year.ympe).round_cents();
    Decimal above_ympe = in.ytd_gross + gross - max(in.ytd_gross, ympe_share);
    Decimal cpp2_max = prorated(year.cpp2_max_contribution).round_cents();
    cpp2 = capped((above_ympe * year.cpp2_rate).round_cents(), cpp2_max, in.ytd_cpp2);
  }
  Decimal ei;
  if (!in.ei_exempt) ei = capped((year.ei_rate * gross).round_cents(), year.ei_max_premium, in.ytd_ei);

  // The enhanced part of CPP and all of CPP2 come off income rather than earning a credit.
  Decimal enhanced = (cpp * (year.cpp_rate - year.cpp_base_rate) / year.cpp_rate + cpp2).round_cents();
  Decimal income = at_least_zero((periods * (gross - in.pre_tax_deductions - enhanced)).round_cents());

  const auto& federal = year.federal_brackets;
  const Decimal& lowest = federal.front().rate;
  Decimal base_max = prorated(year.cpp_base_max_contribution);
  Decimal cpp_base = in.ytd_cpp + cpp >= cpp_max
                         ? base_max
                         : min(periods * (cpp * year.cpp_base_rate / year.cpp_rate).round_cents(), base_max);
  Decimal ei_base;
  if (!in.ei_exempt)
    ei_base = in.ytd_ei + ei >= year.ei_max_premium ? year.ei_max_premium : min(periods * ei, year.ei_max_premium);

  Decimal federal_credits = federal_personal_credit(year, income, in.federal_claim) +
                            contribution_credits(lowest, cpp_base, ei_base) +
                            min(lowest * income, lowest * year.canada_employment_amount).round_cents();
  Decimal federal_annual = annual_tax(federal, income, federal_credits);

  const auto& province = *in.province;
  const Decimal& lowest_provincial = province.brackets.front().rate;
  Decimal provincial_personal = in.provincial_claim ? *in.provincial_claim : province.basic_personal_amount;
  Decimal provincial_credits = (lowest_provincial * provincial_personal).round_cents() +
                               contribution_credits(lowest_provincial, cpp_base, ei_base);
  Decimal provincial_annual = annual_tax(province.brackets, income, provincial_credits);

  Decimal total_tax = ((federal_annual + provincial_annual) / periods).round_cents();
  Decimal federal_tax = (federal_annual / periods).round_cents();

  return Deductions{
      .cpp = cpp,
      .cpp2 = cpp2,
      .ei = ei,
      .federal_tax = federal_tax,
      .provincial_tax = total_tax - federal_tax,
      .employer_cpp = cpp,
      .employer_cpp2 = cpp2,
      .employer_ei = (ei * year.ei_employer_factor).round_cents(),
  };
}

YearMonth year_month(std::string_view date) {
  std::int32_t year = 0, month = 1;
  if (date.size() >= 4)
    if (auto read = read_int32(date.substr(0, 4))) year = *read;
  if (date.size() >= 7)
    if (auto read = read_int32(date.substr(5, 2))) month = *read;
  return {year, month};
}

CppMonths cpp_months(std::optional<std::string_view> birth_date, std::string_view pay_date) {
  auto pay = year_month(pay_date);
  if (!birth_date) return {12, true};
  auto birth = year_month(*birth_date);
  auto applies = [&](std::int64_t month) {
    std::int64_t since_birth_month = (std::int64_t{pay.year} - birth.year) * 12 + (month - birth.month);
    return since_birth_month >= 217 && since_birth_month <= 840;
  };
  std::uint32_t count = 0;
  for (int month = 1; month <= 12; ++month)
    if (applies(month)) ++count;
  return {count, applies(pay.month)};
}

}  // namespace payroll::calc
