/*
 * Builds a year's T4 slips and summary by reducing each employee's pay to a list of rows and
 * summing them. Posted stubs and the opening figures from an earlier payroll both become StubRow
 * values, so slip_for treats them alike. The summary is then added up from the finished slips, not
 * from the database, which keeps the two in agreement; only the remittances and the due date are
 * queried at that point. Money goes through checked arithmetic, and an overflow ends the build
 * with an error. Conditions the user should look into are gathered as warnings and do not stop the
 * return.
 */
#include "payroll/t4.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "companies/details.hpp"
#include "db/rows.hpp"
#include "decimal.hpp"
#include "money.hpp"
#include "payroll/calc.hpp"
#include "payroll/employees.hpp"
#include "payroll/mod.hpp"
#include "payroll/opening.hpp"
#include "payroll/rates.hpp"
#include "payroll/run_support.hpp"
#include "text/unicode.hpp"

namespace payroll::t4 {
namespace {

constexpr std::string_view no_sin = "000000000";

// A cap in dollars as whole cents, the fraction of a cent dropped.
Result<std::int64_t> cap_cents(const Decimal& dollars) { return dollars.truncate_cents().to_cents(); }

// The year's ceilings for boxes 26 and 24, filled by build from the rate table.
struct Caps {
  std::int64_t pensionable = 0;  // the YAMPE
  std::int64_t insurable = 0;    // the maximum insurable earnings
};

// Rows summed field by field; every sum refuses to overflow.
struct Totals {
  money::Sum gross, cpp, cpp2, ei, tax, employer_cpp, employer_cpp2, employer_ei;

  void add(const StubRow& r) {
    gross += r.gross_cents;
    cpp += r.cpp_cents;
    cpp2 += r.cpp2_cents;
    ei += r.ei_cents;
    tax += r.tax_cents;
    employer_cpp += r.employer_cpp_cents;
    employer_cpp2 += r.employer_cpp2_cents;
    employer_ei += r.employer_ei_cents;
  }
  // Only the amounts of the returned row carry meaning; its pay date stays empty and its opening
  // flag false, whatever rows went in.
  Result<StubRow> value() const {
    StubRow r;
    BEX_ASSIGN(r.gross_cents, gross.value());
    BEX_ASSIGN(r.cpp_cents, cpp.value());
    BEX_ASSIGN(r.cpp2_cents, cpp2.value());
    BEX_ASSIGN(r.ei_cents, ei.value());
    BEX_ASSIGN(r.tax_cents, tax.value());
    BEX_ASSIGN(r.employer_cpp_cents, employer_cpp.value());
    BEX_ASSIGN(r.employer_cpp2_cents, employer_cpp2.value());
    BEX_ASSIGN(r.employer_ei_cents, employer_ei.value());
    return r;
  }
};

// Depends on the column order of stub_columns: the date at 0, seven amounts at 1 to 7, and three
// taxes at 8 to 10 that are added into one figure.
Result<StubRow> stub_from_row(const db::Statement& row) {
  StubRow r;
  BEX_ASSIGN(r.pay_date, db::rows::text(row, 0));
  std::int64_t* amounts[] = {&r.gross_cents,        &r.cpp_cents,           &r.cpp2_cents,       &r.ei_cents,
                             &r.employer_cpp_cents, &r.employer_cpp2_cents, &r.employer_ei_cents};
  for (int i = 0; i < 7; ++i) {
    BEX_ASSIGN(*amounts[i], db::rows::int64(row, i + 1));
  }
  money::Sum tax;
  for (int column = 8; column <= 10; ++column) {
    BEX_ASSIGN(auto part, db::rows::int64(row, column));
    tax += part;
  }
  BEX_ASSIGN(r.tax_cents, tax.value());
  return r;
}

// The opening as a row: the employer's CPP and CPP2 match the employee's, its EI is 1.4 times
// the employee's to the nearest cent.
Result<StubRow> opening_row(const opening::OpeningYtd& o) {
  StubRow r;
  r.gross_cents = o.gross_cents;
  r.cpp_cents = o.cpp_cents;
  r.cpp2_cents = o.cpp2_cents;
  r.ei_cents = o.ei_cents;
  BEX_ASSIGN(r.tax_cents, money::add(o.federal_tax_cents, o.provincial_tax_cents));
  r.employer_cpp_cents = o.cpp_cents;
  r.employer_cpp2_cents = o.cpp2_cents;
  // Multiplying by 14, adding 5 and dividing by 10 rounds to the nearest cent in integers. An EI
  // of 10004 gives 140056, then 140061, then 14006, where the exact product is 14005.6.
  BEX_ASSIGN(auto fourteen_tenths, money::mul(o.ei_cents, 14));
  BEX_ASSIGN(auto rounded, money::add(fourteen_tenths, 5));
  r.employer_ei_cents = rounded / 10;
  r.opening = true;
  return r;
}

// What the old payroll already remitted for the opening: both shares of every deduction.
Result<std::int64_t> remitted_by_opening(const StubRow& r) {
  BEX_ASSIGN(auto cpp_both, money::add(r.cpp_cents, r.cpp2_cents));
  BEX_ASSIGN(auto cpp_twice, money::mul(cpp_both, 2));
  money::Sum sum;
  for (auto part : {r.ei_cents, r.tax_cents, r.employer_ei_cents, cpp_twice}) sum += part;
  return sum.value();
}

// Sums the employee's rows into one slip. Only boxes 24 and 26 are capped; box 14 carries the full
// gross.
Result<T4Slip> slip_for(const Employee& e, const std::vector<StubRow>& rows, const Caps& caps) {
  T4Slip s;
  s.employee_id = *e.id;
  s.last_name = text::upper_full(e.last_name);
  s.first_name = text::upper_full(e.first_name);
  s.address_line1 = e.address_line1;
  s.address_line2 = e.address_line2;
  s.city = e.city;
  s.address_province = e.address_province;
  s.postal_code = e.postal_code;
  s.box10_province = e.province;
  s.box12_sin = e.sin.value_or(std::string(no_sin));
  s.box45_dental = e.dental_benefits_code;

  Totals totals;
  money::Sum pensionable;
  // The view refers to the birth date inside e, so it must not outlive the employee.
  auto birth = e.birth_date ? std::optional<std::string_view>(*e.birth_date) : std::nullopt;
  for (const auto& r : rows) {
    totals.add(r);
    // Gross is pensionable only for pay dates in months that cpp_months counts for this birth
    // date. An opening has no pay date to test, so its whole gross counts.
    if (r.opening || calc::cpp_months(birth, r.pay_date).in_pay_month) pensionable += r.gross_cents;
  }
  BEX_ASSIGN(auto sum, totals.value());
  s.box14_income_cents = sum.gross_cents;
  s.box16_cpp_cents = sum.cpp_cents;
  s.box16a_cpp2_cents = sum.cpp2_cents;
  s.box18_ei_cents = sum.ei_cents;
  s.box22_tax_cents = sum.tax_cents;
  s.employer_cpp_cents = sum.employer_cpp_cents;
  s.employer_cpp2_cents = sum.employer_cpp2_cents;
  s.employer_ei_cents = sum.employer_ei_cents;
  BEX_ASSIGN(auto pensionable_cents, pensionable.value());
  // The exemption flags clear the earnings but not the contributions, which stay on the slip as
  // they were deducted.
  if (e.cpp_exempt) pensionable_cents = 0;
  std::int64_t insurable_cents = e.ei_exempt ? 0 : s.box14_income_cents;
  // With a cap of 8000000 cents, earnings of 9000000 are reported as 8000000 and earnings of
  // 5000000 stay as they are.
  s.box26_pensionable_cents = std::min(pensionable_cents, caps.pensionable);
  s.box24_insurable_cents = std::min(insurable_cents, caps.insurable);
  // An exempt box needs both no earnings of its kind and no contributions. An employee flagged
  // exempt who still had CPP deducted during the year is therefore not marked, as the slip would
  // contradict itself.
  s.box28_cpp_exempt = pensionable_cents == 0 && s.box16_cpp_cents == 0;
  s.box28_ei_exempt = insurable_cents == 0 && s.box18_ei_cents == 0;
  return s;
}

// The second address line may be absent without a warning. Neither warning keeps the slip out of
// the return.
void add_employee_warnings(const Employee& e, std::vector<std::string>& warnings) {
  std::string name = runs::full_name(e);
  if (!e.sin) warnings.push_back(name + " has no SIN on file; box 12 will be all zeros. You must still file on time.");
  if (!e.address_line1 || !e.city || !e.address_province || !e.postal_code)
    warnings.push_back(name + "'s home address is incomplete.");
}

// The two lists overlap: ids decides who gets a slip, and with_openings tells build whose opening
// to fetch.
struct SlipEmployees {
  std::vector<std::int64_t> ids;            // in slip order
  std::vector<std::int64_t> with_openings;  // an opening of the year with gross pay
};

// Employees with pay in the year by name, then those known only through an opening.
Result<SlipEmployees> slip_employees(db::Connection& conn, std::int32_t year) {
  // EXISTS names an employee once however many stubs they have. At least one stub must have gross
  // above zero, so a year of empty stubs alone earns no slip.
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        "SELECT e.id FROM employees e WHERE EXISTS (SELECT 1 FROM pay_stubs s "
                                        "JOIN effective_pay_runs r ON r.id = s.pay_run_id WHERE s.employee_id = e.id "
                                        "AND substr(r.pay_date, 1, 4) = ?1 AND s.gross_cents > 0) "
                                        "ORDER BY e.last_name, e.first_name, e.id",
                                        year_text(year)));
  SlipEmployees out;
  BEX_ASSIGN(out.ids,
             db::rows::read_all<std::int64_t>(stmt, [](const db::Statement& row) { return db::rows::int64(row, 0); }));
  BEX_ASSIGN(out.with_openings, opening::employees_with(conn, year));
  // The set starts with the employees already found, and insert reports true only for a new id, so
  // nobody gets two slips. Ids 3 and 5 with openings for 5 and 8 give 3, 5, 8.
  std::unordered_set<std::int64_t> listed(out.ids.begin(), out.ids.end());
  for (auto id : out.with_openings)
    if (listed.insert(id).second) out.ids.push_back(id);
  return out;
}

// The column positions are fixed by stub_from_row, and employee_id sits last at 11, where only
// stubs_by_employee reads it. Callers append the WHERE and ORDER BY.
constexpr std::string_view stub_columns =
    "SELECT r.pay_date, s.gross_cents, s.cpp_cents, s.cpp2_cents, s.ei_cents, s.employer_cpp_cents, "
    "s.employer_cpp2_cents, s.employer_ei_cents, s.federal_tax_cents, s.provincial_tax_cents, s.extra_tax_cents, "
    "s.employee_id FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id ";

// Every stub of the year at once, by employee: one pass instead of a query per slip.
Result<std::unordered_map<std::int64_t, std::vector<StubRow>>> stubs_by_employee(db::Connection& conn,
                                                                                 std::int32_t year) {
  // Ordering the whole query by pay date also leaves each employee's rows in date order. Stubs
  // with zero gross are included, so the map may hold employees who get no slip.
  BEX_ASSIGN(
      auto stmt,
      db::rows::bound(conn, std::string(stub_columns) + "WHERE substr(r.pay_date, 1, 4) = ?1 ORDER BY r.pay_date, r.id",
                      year_text(year)));
  std::unordered_map<std::int64_t, std::vector<StubRow>> out;
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return out;
    BEX_ASSIGN(auto employee_id, db::rows::int64(stmt, 11));
    BEX_ASSIGN(auto stub, stub_from_row(stmt));
    out[employee_id].push_back(std::move(stub));
  }
}

Status fill_summary(db::Connection& conn, T4Return& t4, std::int64_t remitted_before) {
  auto& m = t4.summary;
  std::string year = year_text(m.year);
  Totals totals;
  for (const auto& slip : t4.slips)
    totals.add({"", slip.box14_income_cents, slip.box16_cpp_cents, slip.box16a_cpp2_cents, slip.box18_ei_cents,
                slip.box22_tax_cents, slip.employer_cpp_cents, slip.employer_cpp2_cents, slip.employer_ei_cents});
  BEX_ASSIGN(auto sum, totals.value());
  m.line14_income_cents = sum.gross_cents;
  m.line16_cpp_cents = sum.cpp_cents;
  m.line16a_cpp2_cents = sum.cpp2_cents;
  m.line18_ei_cents = sum.ei_cents;
  m.line19_employer_ei_cents = sum.employer_ei_cents;
  m.line22_tax_cents = sum.tax_cents;
  m.line27_employer_cpp_cents = sum.employer_cpp_cents;
  m.line27a_employer_cpp2_cents = sum.employer_cpp2_cents;
  money::Sum deductions;
  for (auto line : {m.line16_cpp_cents, m.line16a_cpp2_cents, m.line18_ei_cents, m.line19_employer_ei_cents,
                    m.line22_tax_cents, m.line27_employer_cpp_cents, m.line27a_employer_cpp2_cents})
    deductions += line;
  BEX_ASSIGN(m.line80_total_deductions_cents, deductions.value());
  // A remittance counts in the year of the month it covers, whatever day it was paid.
  auto recorded = db::rows::aggregate(
      conn, "SELECT COALESCE(SUM(amount_cents), 0) FROM payroll_remittances WHERE substr(month, 1, 4) = ?1", year);
  if (!recorded) return fail(runs::sql_sum_error(recorded.error()));
  BEX_ASSIGN(m.line82_remitted_cents, money::add(*recorded, remitted_before));
  BEX_ASSIGN(auto owing, money::sub(m.line80_total_deductions_cents, m.line82_remitted_cents));
  BEX_ASSIGN(auto overpaid, money::neg(owing));
  m.line84_overpayment_cents = std::max<std::int64_t>(overpaid, 0);
  m.line86_balance_due_cents = std::max<std::int64_t>(owing, 0);
  m.line88_slip_count = static_cast<std::int64_t>(t4.slips.size());
  // Finds the last day of February after the tax year by going from February 1 to March 1 and back
  // a day. This handles leap years: 2025 gives 2026-02-28 and 2027 gives 2028-02-29.
  BEX_ASSIGN(auto due,
             db::rows::lookup(
                 conn, "SELECT date(?1, '+1 month', '-1 day')",
                 [](const db::Statement& row) { return db::rows::text(row, 0); }, year_text(m.year + 1) + "-02-01"));
  m.due_date = due.value_or("");
  return {};
}

}  // namespace

// Returns posted stubs only; an opening is not among the rows, and build adds that itself.
Result<std::vector<StubRow>> stubs_for(db::Connection& conn, std::int64_t employee_id, std::int32_t year) {
  BEX_ASSIGN(auto stmt,
             db::rows::bound(conn,
                             std::string(stub_columns) + "WHERE s.employee_id = ?1 AND substr(r.pay_date, 1, 4) = ?2 "
                                                         "ORDER BY r.pay_date, r.id",
                             employee_id, year_text(year)));
  return db::rows::read_all<StubRow>(stmt, stub_from_row);
}

// Fails as a whole if the year has no rates, an employee can't be found or a sum overflows. The
// slips must be finished before fill_summary runs, and the balance warnings come after it because
// they read its lines.
Result<T4Return> build(db::Connection& conn, std::int32_t year) {
  std::string year4 = year_text(year);
  BEX_ASSIGN(const rates::TaxYear* table, rates::for_pay_date(year4 + "-12-31"));
  // The table is found by the first four characters, so 20260 would otherwise pass as 2026.
  if (table->year != year)
    return invalid("Payroll rates for " + std::to_string(year) + " aren't in this version of Bexlor Accounting.");
  Caps caps;
  BEX_ASSIGN(caps.pensionable, cap_cents(table->yampe));
  BEX_ASSIGN(caps.insurable, cap_cents(table->ei_max_insurable));
  BEX_ASSIGN(auto company, companies::details(conn));

  T4Return t4;
  t4.summary.year = year;
  // An empty legal name is treated like a missing one and falls back to the company's ordinary
  // name.
  bool has_legal_name = company.legal_name && !company.legal_name->empty();
  t4.summary.employer_name = has_legal_name ? *company.legal_name : company.name;
  t4.summary.payroll_number = company.payroll_number;
  if (!company.payroll_number || company.payroll_number->empty())
    t4.warnings.push_back("Add your payroll account number (RP) in Settings → Company; it goes on the T4 Summary.");

  BEX_ASSIGN(auto who, slip_employees(conn, year));
  BEX_ASSIGN(auto stubs, stubs_by_employee(conn, year));
  BEX_ASSIGN(auto staff, employees::list(conn));
  // The map points into staff, so that list must stay alive and unchanged until the loop is done.
  std::unordered_map<std::int64_t, const Employee*> employee_of;
  for (const auto& e : staff) employee_of[*e.id] = &e;
  std::unordered_set<std::int64_t> with_openings(who.with_openings.begin(), who.with_openings.end());
  money::Sum remitted_before;
  bool has_openings = false;
  for (auto id : who.ids) {
    auto found = employee_of.find(id);
    if (found == employee_of.end()) return invalid("Employee not found.");
    const Employee& employee = *found->second;
    // An employee known only through an opening has no entry here, and the lookup then creates an
    // empty list. Moving the rows out is fine because each id occurs once in who.ids.
    auto rows = std::move(stubs[id]);
    std::optional<opening::OpeningYtd> opening;
    if (with_openings.contains(id)) {
      BEX_ASSIGN(opening, opening::get(conn, id, year));
    }
    if (opening && opening->gross_cents > 0) {
      BEX_ASSIGN(auto row, opening_row(*opening));
      BEX_ASSIGN(auto remitted, remitted_by_opening(row));
      remitted_before += remitted;
      rows.push_back(row);
      has_openings = true;
    }
    BEX_ASSIGN(auto slip, slip_for(employee, rows, caps));
    add_employee_warnings(employee, t4.warnings);
    t4.slips.push_back(std::move(slip));
  }
  BEX_ASSIGN(auto before, remitted_before.value());
  BEX_TRY(fill_summary(conn, t4, before));

  // Drafts are counted from pay_runs directly, since their stubs take no part in the slips.
  BEX_ASSIGN(auto drafts,
             db::rows::aggregate(
                 conn, "SELECT COUNT(*) FROM pay_runs WHERE status = 'draft' AND substr(pay_date, 1, 4) = ?1", year4));
  if (drafts > 0)
    t4.warnings.push_back(std::to_string(drafts) + " draft pay run(s) dated " + year4 +
                          " aren't included. Post or delete them first.");
  if (has_openings)
    t4.warnings.push_back(
        "The T4s include pay from before you ran payroll here. Line 82 counts its deductions as already remitted, "
        "and the employer's share as matching CPP and 1.4 times EI; check these against your old payroll's " +
        year4 + " records.");
  const auto& m = t4.summary;
  // Differences of up to 200 cents either way pass without a warning: 200 is silent, 201 is
  // reported. The summary lines themselves still show the exact amount.
  if (m.line86_balance_due_cents > 200)
    t4.warnings.push_back(
        "Remittances recorded for the year are less than the deductions on the T4s. Record any missing remittance "
        "payments, or pay the balance due.");
  else if (m.line84_overpayment_cents > 200)
    t4.warnings.push_back(
        "Remittances recorded for the year are more than the deductions on the T4s. Check the "
        "remittance amounts.");
  return t4;
}

}  // namespace payroll::t4
