// The report rows as they travel inside the import plan.
#include "json/write.hpp"
#include "quickbooks/reports.hpp"

namespace quickbooks::reports {

// The record size passed here matches the number of fields added. The keys are the ones
// read_record asks for, so a renamed key has to change in both.
Json to_json(const TrialBalanceLine& line) {
  return json_write::Record(3)
      .add("qbName", line.qb_name)
      .add("debitCents", line.debit_cents)
      .add("creditCents", line.credit_cents);
}

// contact_name, email and the other fields that vendors() may leave absent are handed over as
// optionals, without a default put in here.
Json to_json(const VendorRow& v) {
  return json_write::Record(12)
      .add("name", v.name)
      .add("contactName", v.contact_name)
      .add("email", v.email)
      .add("phone", v.phone)
      .add("addressLine1", v.address_line1)
      .add("city", v.city)
      .add("province", v.province)
      .add("postalCode", v.postal_code)
      .add("accountNumber", v.account_number)
      .add("taxNumber", v.tax_number)
      .add("termsDays", v.terms_days)
      .add("notes", v.notes);
}

// The amount stays in whole cents and may be negative, since unpaid_bills() turns credits into
// negative amounts.
Json to_json(const BillRow& b) {
  return json_write::Record(5)
      .add("vendor", b.vendor)
      .add("billNumber", b.bill_number)
      .add("billDate", b.bill_date)
      .add("dueDate", b.due_date)
      .add("amountCents", b.amount_cents);
}

// The two dates are the YYYY-MM-DD texts made by sheet::date, or absent; no further formatting
// happens here.
Json to_json(const EmployeeRow& e) {
  return json_write::Record(10)
      .add("firstName", e.first_name)
      .add("lastName", e.last_name)
      .add("email", e.email)
      .add("phone", e.phone)
      .add("addressLine1", e.address_line1)
      .add("city", e.city)
      .add("province", e.province)
      .add("postalCode", e.postal_code)
      .add("hireDate", e.hire_date)
      .add("birthDate", e.birth_date);
}

// Fields are read into the caller's object one after another, and done() gives the result of the
// whole chain. The caller should use out only after checking that result.
json_read::Read<void> read_record(const Json& value, TrialBalanceLine& out) {
  return json_read::Fields(value, "struct TrialBalanceLine")
      .get("qbName", out.qb_name)
      .get("debitCents", out.debit_cents)
      .get("creditCents", out.credit_cents)
      .done();
}

// Mirrors the twelve keys written by to_json for VendorRow; a field added to the row needs a line
// in both functions.
json_read::Read<void> read_record(const Json& value, VendorRow& out) {
  return json_read::Fields(value, "struct VendorRow")
      .get("name", out.name)
      .get("contactName", out.contact_name)
      .get("email", out.email)
      .get("phone", out.phone)
      .get("addressLine1", out.address_line1)
      .get("city", out.city)
      .get("province", out.province)
      .get("postalCode", out.postal_code)
      .get("accountNumber", out.account_number)
      .get("taxNumber", out.tax_number)
      .get("termsDays", out.terms_days)
      .get("notes", out.notes)
      .done();
}

// The values are taken as stored: the due date isn't compared with the bill date again here.
json_read::Read<void> read_record(const Json& value, BillRow& out) {
  return json_read::Fields(value, "struct BillRow")
      .get("vendor", out.vendor)
      .get("billNumber", out.bill_number)
      .get("billDate", out.bill_date)
      .get("dueDate", out.due_date)
      .get("amountCents", out.amount_cents)
      .done();
}

// The overloads are told apart by the type of out, so the struct name in the text must be kept in
// step by hand.
json_read::Read<void> read_record(const Json& value, EmployeeRow& out) {
  return json_read::Fields(value, "struct EmployeeRow")
      .get("firstName", out.first_name)
      .get("lastName", out.last_name)
      .get("email", out.email)
      .get("phone", out.phone)
      .get("addressLine1", out.address_line1)
      .get("city", out.city)
      .get("province", out.province)
      .get("postalCode", out.postal_code)
      .get("hireDate", out.hire_date)
      .get("birthDate", out.birth_date)
      .done();
}

}  // namespace quickbooks::reports
