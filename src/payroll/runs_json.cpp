/*
 * Translates pay-run and held-pay records to JSON, and reads a new pay run and edited stub lines
 * back from it. Larger records are built from smaller ones: a run's detail converts its stubs,
 * which in turn convert their lines, amounts and holds. Money stays in whole cents and names
 * change from snake case to camel case. Nothing is calculated or checked against payroll rules
 * here; that is left to functions such as create and set_stub_lines.
 */
#include "payroll/runs_json.hpp"

namespace {

// An unset value still appears under its key, as null, so the object has the same keys either way.
template <class T>
Json nullable(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The to_json overload is found through the namespace of T, so this serves both runs and held. An
// empty vector gives an empty array, not null.
template <class T>
Json list_of(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

namespace payroll::runs {

// The dates are taken as plain text; create checks that they are valid and in order.
json_read::Read<void> read_record(const Json& value, NewPayRun& r) {
  return json_read::Fields(value, "struct NewPayRun")
      .get("payFrequency", r.pay_frequency)
      .get("periodStart", r.period_start)
      .get("periodEnd", r.period_end)
      .get("payDate", r.pay_date)
      .done();
}

// For a line with both hours and a rate, amountCents has no effect, because line_amount works the
// amount out again. Unknown kinds and negative numbers get through here and are refused by
// check_lines.
json_read::Read<void> read_record(const Json& value, StubLine& l) {
  return json_read::Fields(value, "struct StubLine")
      .get("kind", l.kind)
      .get_or_default("description", l.description)
      .get("hours", l.hours)
      .get("rateCents", l.rate_cents)
      .get_or_default("amountCents", l.amount_cents)
      .get("vacationable", l.vacationable)
      .done();
}

// The keys follow the order of amount_columns and are written out by hand, so a new money column
// needs its own entry here. A stub's current and year-to-date amounts and the run's totals share
// this form.
Json to_json(const Amounts& a) {
  return Json{{"grossCents", a.gross_cents},
              {"vacationPayCents", a.vacation_pay_cents},
              {"vacationAccruedCents", a.vacation_accrued_cents},
              {"vacationPayoutCents", a.vacation_payout_cents},
              {"cppCents", a.cpp_cents},
              {"cpp2Cents", a.cpp2_cents},
              {"eiCents", a.ei_cents},
              {"federalTaxCents", a.federal_tax_cents},
              {"provincialTaxCents", a.provincial_tax_cents},
              {"netCents", a.net_cents},
              {"employerCppCents", a.employer_cpp_cents},
              {"employerCpp2Cents", a.employer_cpp2_cents},
              {"employerEiCents", a.employer_ei_cents},
              {"extraTaxCents", a.extra_tax_cents},
              {"heldCents", a.held_cents},
              {"heldReturnedCents", a.held_returned_cents}};
}

// The keys match those read_record takes, so a line can be sent back after editing. A null
// vacationable differs from false: null leaves the choice to the line's kind, while false rules it
// out.
Json to_json(const StubLine& l) {
  return Json{{"kind", l.kind},
              {"description", l.description},
              {"hours", nullable(l.hours)},
              {"rateCents", nullable(l.rate_cents)},
              {"amountCents", l.amount_cents},
              {"vacationable", nullable(l.vacationable)}};
}

Json to_json(const PayRun& r) {
  return Json{{"id", r.id},
              {"payFrequency", r.pay_frequency},
              {"periodStart", r.period_start},
              {"periodEnd", r.period_end},
              {"payDate", r.pay_date},
              {"status", r.status},
              {"employeeCount", r.employee_count},
              {"grossCents", r.gross_cents},
              {"netCents", r.net_cents}};
}

Json to_json(const OutstandingHold& h) {
  return Json{{"payDate", h.pay_date},
              {"note", h.note},
              {"until", nullable(h.until)},
              {"heldCents", h.held_cents},
              {"remainingCents", h.remaining_cents}};
}

// An unset heldUntil becomes null, whereas heldNote is a plain string and is empty when there is
// no note.
Json to_json(const PayStub& s) {
  return Json{{"id", s.id},
              {"employeeId", s.employee_id},
              {"employeeName", s.employee_name},
              {"payType", s.pay_type},
              {"payRateCents", s.pay_rate_cents},
              {"vacationPayMode", s.vacation_pay_mode},
              {"vacationRateBp", s.vacation_rate_bp},
              {"provinceName", s.province_name},
              {"lines", list_of(s.lines)},
              {"current", to_json(s.current)},
              {"ytd", to_json(s.ytd)},
              {"vacationBalanceCents", s.vacation_balance_cents},
              {"extraTaxRequestedCents", s.extra_tax_requested_cents},
              {"heldNote", s.held_note},
              {"heldUntil", nullable(s.held_until)},
              {"heldBalanceCents", s.held_balance_cents},
              {"heldOutstanding", list_of(s.held_outstanding)},
              {"usualHeldCents", s.usual_held_cents},
              {"usualHeldNote", s.usual_held_note}};
}

Json to_json(const OvertimeRule& o) {
  return Json{
      {"province", o.province}, {"afterWeeklyHours", o.after_weekly_hours}, {"onRegularWage", o.on_regular_wage}};
}

// Every stub is sent in full with its lines and holds, so the size of the answer grows with the
// number of employees.
Json to_json(const PayRunDetail& d) {
  return Json{{"run", to_json(d.run)},
              {"stubs", list_of(d.stubs)},
              {"totals", to_json(d.totals)},
              {"overtime", list_of(d.overtime)}};
}

}  // namespace payroll::runs

namespace payroll::held {

// payRunId and paymentId are converted separately, so either can be null without affecting the
// other.
Json to_json(const HeldEvent& e) {
  return Json{{"date", e.date},
              {"kind", e.kind},
              {"amountCents", e.amount_cents},
              {"note", e.note},
              {"until", nullable(e.until)},
              {"payRunId", nullable(e.pay_run_id)},
              {"paymentId", nullable(e.payment_id)},
              {"voided", e.voided}};
}

// The balance is passed on as given, not added up here from the outstanding holds or the history.
Json to_json(const HeldAccount& a) {
  return Json{{"employeeId", a.employee_id},
              {"employeeName", a.employee_name},
              {"balanceCents", a.balance_cents},
              {"outstanding", list_of(a.outstanding)},
              {"history", list_of(a.history)}};
}

}  // namespace payroll::held
