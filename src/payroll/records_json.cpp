/*
 * Converts payroll records between their structs and JSON objects with camelCase keys. Each writer
 * is a chain of add calls whose order is the order of the keys, so moving a call changes the
 * output. Opening figures and ROEs can also be read: the reader fills the caller's struct key by
 * key, and the closing done() gives the outcome. Larger records nest the smaller ones through the
 * writers defined here. Amounts pass through as whole cents, and nothing is calculated.
 */
#include "payroll/records_json.hpp"

#include "json/write.hpp"
#include "payroll/employees_json.hpp"

namespace payroll::runs {

// The CPP and EI amounts already include the employer's share, so a reader of this object must not
// add it again. paidDate has no value until a payment is recorded for the month.
Json to_json(const RemittanceMonth& m) {
  return json_write::Record(9)
      .add("month", m.month)
      .add("grossCents", m.gross_cents)
      .add("employeesLastPeriod", m.employees_last_period)
      .add("cppCents", m.cpp_cents)
      .add("eiCents", m.ei_cents)
      .add("taxCents", m.tax_cents)
      .add("totalCents", m.total_cents)
      .add("dueDate", m.due_date)
      .add("paidDate", m.paid_date);
}

}  // namespace payroll::runs

namespace payroll::opening {

// The keys match those the writer below produces, so a record that was written can be read back.
// Net pay isn't among them, as the year-to-date calculation derives it from gross and the five
// deductions.
json_read::Read<void> read_record(const Json& value, OpeningYtd& o) {
  return json_read::Fields(value, "struct OpeningYtd")
      .get("employeeId", o.employee_id)
      .get("year", o.year)
      .get("throughDate", o.through_date)
      .get("grossCents", o.gross_cents)
      .get("cppCents", o.cpp_cents)
      .get("cpp2Cents", o.cpp2_cents)
      .get("eiCents", o.ei_cents)
      .get("federalTaxCents", o.federal_tax_cents)
      .get("provincialTaxCents", o.provincial_tax_cents)
      .done();
}

// Must stay in step with read_record above: a key renamed in one of them alone breaks the round
// trip.
Json to_json(const OpeningYtd& o) {
  return json_write::Record(9)
      .add("employeeId", o.employee_id)
      .add("year", o.year)
      .add("throughDate", o.through_date)
      .add("grossCents", o.gross_cents)
      .add("cppCents", o.cpp_cents)
      .add("cpp2Cents", o.cpp2_cents)
      .add("eiCents", o.ei_cents)
      .add("federalTaxCents", o.federal_tax_cents)
      .add("provincialTaxCents", o.provincial_tax_cents);
}

// The opening key is present even when nothing was entered for the employee, and then holds null.
// Vacation owed stands beside it and not inside it, so it is reported either way.
Json to_json(const OpeningRow& r) {
  return json_write::Record(5)
      .add("employeeId", r.employee_id)
      .add("employeeName", r.employee_name)
      .add("opening", r.opening ? to_json(*r.opening) : Json(nullptr))
      .add("vacationOwedCents", r.vacation_owed_cents)
      .add("locked", r.locked);
}

}  // namespace payroll::opening

namespace payroll::t4 {

// Keys carry the number of the slip's box, and box 28 is split into one flag for CPP and one for
// EI. The employer's shares at the end belong to no box and so have plain names. The 23 given to
// Record equals the number of keys added.
Json to_json(const T4Slip& s) {
  return json_write::Record(23)
      .add("employeeId", s.employee_id)
      .add("lastName", s.last_name)
      .add("firstName", s.first_name)
      .add("addressLine1", s.address_line1)
      .add("addressLine2", s.address_line2)
      .add("city", s.city)
      .add("addressProvince", s.address_province)
      .add("postalCode", s.postal_code)
      .add("box10Province", s.box10_province)
      .add("box12Sin", s.box12_sin)
      .add("box14IncomeCents", s.box14_income_cents)
      .add("box16CppCents", s.box16_cpp_cents)
      .add("box16aCpp2Cents", s.box16a_cpp2_cents)
      .add("box18EiCents", s.box18_ei_cents)
      .add("box22TaxCents", s.box22_tax_cents)
      .add("box24InsurableCents", s.box24_insurable_cents)
      .add("box26PensionableCents", s.box26_pensionable_cents)
      .add("box28CppExempt", s.box28_cpp_exempt)
      .add("box28EiExempt", s.box28_ei_exempt)
      .add("box45Dental", s.box45_dental)
      .add("employerCppCents", s.employer_cpp_cents)
      .add("employerCpp2Cents", s.employer_cpp2_cents)
      .add("employerEiCents", s.employer_ei_cents);
}

// Keys carry the number of the summary's line. Employee deductions and employer shares are on
// separate lines, as are CPP and CPP2, and an overpayment and a balance due have a key each
// instead of sharing one signed amount.
Json to_json(const T4Summary& m) {
  return json_write::Record(19)
      .add("year", m.year)
      .add("employerName", m.employer_name)
      .add("payrollNumber", m.payroll_number)
      .add("line14IncomeCents", m.line14_income_cents)
      .add("line16CppCents", m.line16_cpp_cents)
      .add("line16aCpp2Cents", m.line16a_cpp2_cents)
      .add("line18EiCents", m.line18_ei_cents)
      .add("line19EmployerEiCents", m.line19_employer_ei_cents)
      .add("line22TaxCents", m.line22_tax_cents)
      .add("line27EmployerCppCents", m.line27_employer_cpp_cents)
      .add("line27aEmployerCpp2Cents", m.line27a_employer_cpp2_cents)
      .add("line80TotalDeductionsCents", m.line80_total_deductions_cents)
      .add("line82RemittedCents", m.line82_remitted_cents)
      .add("line84OverpaymentCents", m.line84_overpayment_cents)
      .add("line86BalanceDueCents", m.line86_balance_due_cents)
      .add("line88SlipCount", m.line88_slip_count)
      .add("dueDate", m.due_date);
}

// Nests the summary through its own writer above and passes the slips on in the order they are
// held.
Json to_json(const T4Return& t) {
  return json_write::Record(3)
      .add("summary", to_json(t.summary))
      .add("slips", json_write::list(t.slips))
      .add("warnings", t.warnings);
}

}  // namespace payroll::t4

namespace payroll::roe {

// Leaving out id matters later: save inserts a record without one and updates the record an id
// names. Dates, their order and the reason code are not judged here but when the ROE is saved.
json_read::Read<void> read_record(const Json& value, Roe& r) {
  return json_read::Fields(value, "struct Roe")
      .get("id", r.id)
      .get("employeeId", r.employee_id)
      .get("reasonCode", r.reason_code)
      .get("firstDayWorked", r.first_day_worked)
      .get("lastDayPaid", r.last_day_paid)
      .get("finalPeriodEnd", r.final_period_end)
      .get("expectedRecall", r.expected_recall)
      .get("contactName", r.contact_name)
      .get("contactPhone", r.contact_phone)
      .get("serialNumber", r.serial_number)
      .done();
}

// Writes the same ten keys that read_record takes, id included, so a stored ROE can be changed and
// sent back as an update.
Json to_json(const Roe& r) {
  return json_write::Record(10)
      .add("id", r.id)
      .add("employeeId", r.employee_id)
      .add("reasonCode", r.reason_code)
      .add("firstDayWorked", r.first_day_worked)
      .add("lastDayPaid", r.last_day_paid)
      .add("finalPeriodEnd", r.final_period_end)
      .add("expectedRecall", r.expected_recall)
      .add("contactName", r.contact_name)
      .add("contactPhone", r.contact_phone)
      .add("serialNumber", r.serial_number);
}

// Periods are numbered backwards in time: 1 is the final pay period and higher numbers are
// earlier.
Json to_json(const RoePeriod& p) {
  return json_write::Record(4)
      .add("number", p.number)
      .add("periodEnd", p.period_end)
      .add("hours", p.hours)
      .add("earningsCents", p.earnings_cents);
}

// The two totals may span different numbers of periods, which is why each has its own count. With
// 20 biweekly periods listed, totalHours covers all 20 and totalEarningsCents the latest 14, so
// adding up the periods' earnings needn't give the total.
Json to_json(const RoeWorksheet& w) {
  // The employee's writer is called by its namespace, as it lives in payroll and not among the ROE
  // writers here.
  return json_write::Record(10)
      .add("roe", to_json(w.roe))
      .add("employee", payroll::to_json(w.employee))
      .add("totalHours", w.total_hours)
      .add("hoursPeriods", w.hours_periods)
      .add("totalEarningsCents", w.total_earnings_cents)
      .add("earningsPeriods", w.earnings_periods)
      .add("periods", json_write::list(w.periods))
      .add("vacationPayCents", w.vacation_pay_cents)
      .add("dueDate", w.due_date)
      .add("warnings", w.warnings);
}

}  // namespace payroll::roe
