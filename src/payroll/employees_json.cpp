/*
 * Converts an employee record from and to JSON, with the same 30 camelCase keys in both
 * directions. Reading only fills the record; the rules on its values, such as the allowed
 * provinces and pay types, are applied when it is saved. A field added to Employee needs a line in
 * both functions, or it is lost on the way through.
 */
#include "payroll/employees_json.hpp"

namespace payroll {
namespace {

// An empty optional is written as null, so its key is still present. The difference matters for
// the claims: null stands for the basic personal amount, while 0 is a claim of nothing.
template <class T>
Json nullable(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// A SIN sent as a number, say, is stopped here with a fixed text. A missing or null SIN, and a
// value that isn't an object, go on to the general reader below.
json_read::Read<void> read_record(const Json& value, Employee& e) {
  // The reader's usual mismatch text quotes the value found; a SIN is never quoted.
  if (value.is_object())
    if (auto sin = value.find("sin"); sin != value.end() && !sin->is_string() && !sin->is_null())
      return std::unexpected("invalid type for field `sin`, expected a string or null");
  // The last three fields go through get_or_default, unlike the rest; a new Employee starts them
  // at 0, 0 and an empty note.
  return json_read::Fields(value, "struct Employee")
      .get("id", e.id)
      .get("firstName", e.first_name)
      .get("lastName", e.last_name)
      .get("sin", e.sin)
      .get("birthDate", e.birth_date)
      .get("hireDate", e.hire_date)
      .get("terminationDate", e.termination_date)
      .get("addressLine1", e.address_line1)
      .get("addressLine2", e.address_line2)
      .get("city", e.city)
      .get("addressProvince", e.address_province)
      .get("postalCode", e.postal_code)
      .get("email", e.email)
      .get("phone", e.phone)
      .get("province", e.province)
      .get("payFrequency", e.pay_frequency)
      .get("payType", e.pay_type)
      .get("payRateCents", e.pay_rate_cents)
      .get("defaultHours", e.default_hours)
      .get("federalClaimCents", e.federal_claim_cents)
      .get("provincialClaimCents", e.provincial_claim_cents)
      .get("vacationRateBp", e.vacation_rate_bp)
      .get("vacationPayMode", e.vacation_pay_mode)
      .get("cppExempt", e.cpp_exempt)
      .get("eiExempt", e.ei_exempt)
      .get("dentalBenefitsCode", e.dental_benefits_code)
      .get("occupation", e.occupation)
      .get_or_default("extraTaxCents", e.extra_tax_cents)
      .get_or_default("heldCents", e.held_cents)
      .get_or_default("heldNote", e.held_note)
      .done();
}

// The SIN is written out in full, so the result must not be logged or quoted in a message.
Json to_json(const Employee& e) {
  return Json{{"id", nullable(e.id)},
              {"firstName", e.first_name},
              {"lastName", e.last_name},
              {"sin", nullable(e.sin)},
              {"birthDate", nullable(e.birth_date)},
              {"hireDate", e.hire_date},
              {"terminationDate", nullable(e.termination_date)},
              {"addressLine1", nullable(e.address_line1)},
              {"addressLine2", nullable(e.address_line2)},
              {"city", nullable(e.city)},
              {"addressProvince", nullable(e.address_province)},
              {"postalCode", nullable(e.postal_code)},
              {"email", nullable(e.email)},
              {"phone", nullable(e.phone)},
              {"province", e.province},
              {"payFrequency", e.pay_frequency},
              {"payType", e.pay_type},
              {"payRateCents", e.pay_rate_cents},
              {"defaultHours", e.default_hours},
              {"federalClaimCents", nullable(e.federal_claim_cents)},
              {"provincialClaimCents", nullable(e.provincial_claim_cents)},
              {"vacationRateBp", nullable(e.vacation_rate_bp)},
              {"vacationPayMode", e.vacation_pay_mode},
              {"cppExempt", e.cpp_exempt},
              {"eiExempt", e.ei_exempt},
              {"dentalBenefitsCode", e.dental_benefits_code},
              {"occupation", nullable(e.occupation)},
              {"extraTaxCents", e.extra_tax_cents},
              {"heldCents", e.held_cents},
              {"heldNote", e.held_note}};
}

}  // namespace payroll
