// The plan, the preview and the result as they cross the command interface.
#include "json/write.hpp"
#include "quickbooks/plan.hpp"

namespace quickbooks {

// The keys must agree with read_record for Plan below, which reads the plan back; renaming one
// means changing both.
Json to_json(const Plan& plan) {
  using json_write::list;
  return json_write::Record(8)
      .add("cutOffDate", plan.cut_off_date)
      .add("accounts", list(plan.accounts))
      .add("openingLines", list(plan.opening_lines))
      .add("vendors", list(plan.vendors))
      .add("bills", list(plan.bills))
      .add("employees", list(plan.employees))
      .add("payFrequency", plan.pay_frequency)
      .add("deactivateUnused", plan.deactivate_unused);
}

// The plan is nested as an object of its own, in the same form read_record takes for a Plan, apart
// from the notes and counts that only inform the user.
Json to_json(const Preview& p) {
  return json_write::Record(6)
      .add("plan", to_json(p.plan))
      .add("notes", Json(p.notes))
      .add("existingVendors", p.existing_vendors)
      .add("existingEntries", p.existing_entries)
      .add("alreadyImported", p.already_imported)
      .add("payrollEnabled", p.payroll_enabled);
}

// openingEntryId is optional, unlike the counts, which start at zero.
Json to_json(const ImportResult& r) {
  return json_write::Record(7)
      .add("accountsCreated", r.accounts_created)
      .add("accountsMatched", r.accounts_matched)
      .add("accountsDeactivated", r.accounts_deactivated)
      .add("vendorsCreated", r.vendors_created)
      .add("openingEntryId", r.opening_entry_id)
      .add("billsCreated", r.bills_created)
      .add("employeesCreated", r.employees_created);
}

// The overload is chosen by the type of `out`; these keys carry file paths, though "vendors" and
// "employees" also occur in a plan, where they hold rows.
json_read::Read<void> read_record(const Json& value, ImportFiles& out) {
  return json_read::Fields(value, "struct ImportFiles")
      .get("accountList", out.account_list)
      .get("trialBalance", out.trial_balance)
      .get("vendors", out.vendors)
      .get("unpaidBills", out.unpaid_bills)
      .get("employees", out.employees)
      .done();
}

// Pay frequency and the deactivate flag are taken from the input, so they may differ from what the
// preview proposed.
json_read::Read<void> read_record(const Json& value, Plan& out) {
  return json_read::Fields(value, "struct Plan")
      .get("cutOffDate", out.cut_off_date)
      .get("accounts", out.accounts)
      .get("openingLines", out.opening_lines)
      .get("vendors", out.vendors)
      .get("bills", out.bills)
      .get("employees", out.employees)
      .get("payFrequency", out.pay_frequency)
      .get("deactivateUnused", out.deactivate_unused)
      .done();
}

}  // namespace quickbooks
