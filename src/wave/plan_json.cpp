// The plan, the preview and the result as they cross the command interface.
#include "json/write.hpp"
#include "wave/plan.hpp"

namespace wave {

// Writes the plan, preview and result as JSON records and reads the plan and its account rows
// back. The plan makes a round trip: it goes out inside the preview and returns for the import, so
// its key names must match between the writers and the read_record functions below. The number
// passed to each Record equals the number of fields added to it, and both change together.
Json to_json(const AccountMap& row) {
  return json_write::Record(10)
      .add("waveName", row.wave_name)
      .add("waveGroup", row.wave_group)
      .add("waveType", row.wave_type)
      .add("existingId", row.existing_id)
      .add("newNumber", row.new_number)
      .add("newName", row.new_name)
      .add("accountType", row.account_type)
      .add("salesTax", row.sales_tax)
      .add("balanceCents", row.balance_cents)
      .add("lineCount", row.line_count);
}

// The account rows keep the order the preview sorted them into.
Json to_json(const Plan& plan) {
  return json_write::Record(4)
      .add("path", plan.path)
      .add("accounts", json_write::list(plan.accounts))
      .add("deactivateUnused", plan.deactivate_unused)
      .add("includeTransactions", plan.include_transactions);
}

Json to_json(const OpenBalance& balance) {
  return json_write::Record(2).add("name", balance.name).add("amountCents", balance.amount_cents);
}

// The preview only goes out; of its contents, just the nested plan has a reader here.
Json to_json(const Preview& p) {
  using json_write::list;
  return json_write::Record(13)
      .add("plan", to_json(p.plan))
      .add("notes", Json(p.notes))
      .add("firstDate", p.first_date)
      .add("lastDate", p.last_date)
      .add("newTransactions", p.new_transactions)
      .add("alreadyImported", p.already_imported)
      .add("newVendors", Json(p.new_vendors))
      .add("existingVendors", p.existing_vendors)
      .add("newCustomers", Json(p.new_customers))
      .add("existingCustomers", p.existing_customers)
      .add("vendorBalances", list(p.vendor_balances))
      .add("customerBalances", list(p.customer_balances))
      .add("otherEntries", p.other_entries);
}

Json to_json(const ImportResult& r) {
  return json_write::Record(11)
      .add("accountsCreated", r.accounts_created)
      .add("accountsMatched", r.accounts_matched)
      .add("accountsDeactivated", r.accounts_deactivated)
      .add("entriesPosted", r.entries_posted)
      .add("entriesSkipped", r.entries_skipped)
      .add("vendorsCreated", r.vendors_created)
      .add("customersCreated", r.customers_created)
      .add("billsCreated", r.bills_created)
      .add("invoicesCreated", r.invoices_created)
      .add("firstDate", r.first_date)
      .add("lastDate", r.last_date);
}

// All ten keys are read, including the group, type, balance and line count, which the import
// itself doesn't use. A key renamed here but not in to_json would break the round trip.
json_read::Read<void> read_record(const Json& value, AccountMap& out) {
  return json_read::Fields(value, "struct AccountMap")
      .get("waveName", out.wave_name)
      .get("waveGroup", out.wave_group)
      .get("waveType", out.wave_type)
      .get("existingId", out.existing_id)
      .get("newNumber", out.new_number)
      .get("newName", out.new_name)
      .get("accountType", out.account_type)
      .get("salesTax", out.sales_tax)
      .get("balanceCents", out.balance_cents)
      .get("lineCount", out.line_count)
      .done();
}

// includeTransactions is the one key read with get_or_default, so a plan without it is still
// accepted.
json_read::Read<void> read_record(const Json& value, Plan& out) {
  return json_read::Fields(value, "struct Plan")
      .get("path", out.path)
      .get("accounts", out.accounts)
      .get("deactivateUnused", out.deactivate_unused)
      .get_or_default("includeTransactions", out.include_transactions)
      .done();
}

}  // namespace wave
