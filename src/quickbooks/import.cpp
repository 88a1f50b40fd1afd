// The second step of a QuickBooks import: carry out the confirmed plan in one transaction.
// The books are read again and whatever no longer holds is refused before anything is written.
#include <unordered_map>
#include <unordered_set>

#include "db/connection.hpp"
#include "db/rows.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "modules/modules.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"
#include "payroll/employees.hpp"
#include "quickbooks/books.hpp"
#include "quickbooks/plan.hpp"
#include "text/unicode.hpp"

namespace quickbooks {
namespace {

// Each check applies only to the parts the plan contains: a plan with just accounts, vendors or
// employees needs no cut-off date and may run after opening balances were imported. It must come
// before the first write, because the books may have changed since the plan was made.
Status check_before_writing(db::Connection& conn, const Plan& plan) {
  BEX_TRY(refuse_in_accountant_copy(conn));
  if (!plan.opening_lines.empty()) {
    BEX_ASSIGN(bool imported, opening_entry_exists(conn));
    if (imported) return invalid("Opening balances have already been imported from QuickBooks into this company.");
  }
  if (!plan.bills.empty()) {
    BEX_ASSIGN(bool exist, opening_bills_exist(conn));
    if (exist)
      return invalid(
          "This company already has opening balance bills, so the unpaid bills weren't imported again. Leave the "
          "Unpaid Bills report out.");
  }
  if (!plan.opening_lines.empty() || !plan.bills.empty()) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, plan.cut_off_date.value_or("")));
    if (!valid) return invalid("Enter the date the opening balances are as of.");
  }
  return {};
}

// The account each plan row's QuickBooks name went into.
using AccountsByName = std::unordered_map<std::string, std::int64_t>;

// One set of used numbers serves the whole loop, so rows with blank numbers don't collide: with
// 6000 taken, two new expense accounts get 6010 and 6020. Two rows may choose the same existing
// account; each then counts as matched, and both names lead to the same id.
Result<AccountsByName> place_accounts(db::Connection& conn, const Plan& plan, ImportResult& result) {
  BEX_ASSIGN(auto chart, existing_accounts(conn));
  UsedNumbers used = used_numbers(chart);
  AccountsByName placed;
  for (const auto& row : plan.accounts) {
    BEX_ASSIGN(
        auto outcome,
        place_account(conn, {row.qb_name, row.existing_id, row.new_number, row.new_name, row.account_type}, used));
    if (!outcome) {
      // Only a refusal gets the account's name in front. Other kinds pass through unchanged, so
      // callers can still tell a database failure from bad input.
      if (outcome.error().kind() != Error::Kind::Invalid) return fail(outcome.error());
      return invalid(row.qb_name + ": " + outcome.error().message());
    }
    ++(outcome->created ? result.accounts_created : result.accounts_matched);
    placed[row.qb_name] = outcome->id;
  }
  return placed;
}

Status deactivate_unused(db::Connection& conn, const AccountsByName& placed, ImportResult& result) {
  std::unordered_set<std::int64_t> kept;
  for (const auto& [name, id] : placed) kept.insert(id);
  // The qualified name is needed: inside this unnamed namespace the plain name finds the function
  // being defined, which hides the one taking a set of ids.
  BEX_ASSIGN(result.accounts_deactivated, quickbooks::deactivate_unused(conn, kept));
  return {};
}

// A refusal of a record becomes "{prefix}{message}"; a database failure stays as it is.
Error named(const std::string& prefix, const Error& error) {
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid(prefix + error.message());
}

Result<std::int64_t> add_vendor(db::Connection& conn, VendorNames& names, payables::vendors::Vendor vendor,
                                ImportResult& result) {
  std::string name = vendor.name;
  auto id = payables::vendors::save(conn, vendor);
  if (!id) return fail(named("Vendor " + name + ": ", id.error()));
  // Registering the vendor at once lets later rows and bills find it, so two bills from the same
  // new vendor create it a single time.
  names.add(name, *id);
  ++result.vendors_created;
  return *id;
}

Status add_vendors(db::Connection& conn, const Plan& plan, VendorNames& names, ImportResult& result) {
  for (const auto& row : plan.vendors) {
    // A vendor already in the books is left untouched, not updated from the plan. A name repeated
    // within the plan is skipped the same way, since the first row has registered it.
    if (names.find(row.name)) continue;
    payables::vendors::Vendor v;
    v.name = row.name;
    v.contact_name = row.contact_name;
    v.email = row.email;
    v.phone = row.phone;
    v.address_line1 = row.address_line1;
    v.city = row.city;
    v.province = row.province;
    v.postal_code = row.postal_code;
    v.account_number = row.account_number;
    v.tax_number = row.tax_number;
    v.notes = row.notes;
    v.terms_days = row.terms_days;
    BEX_TRY(add_vendor(conn, names, std::move(v), result));
  }
  return {};
}

// Turns the trial balance lines into one journal entry on the accounts chosen in the plan. It
// relies on place_accounts having finished: that put every plan row's name into placed, so at()
// finds each one and doesn't throw.
Result<std::int64_t> post_opening_entry(db::Connection& conn, const Plan& plan, const AccountsByName& placed,
                                        std::int64_t payables, std::int64_t opening_equity) {
  RowFinder finder(plan.accounts);
  ledger::NewJournalEntry entry{plan.cut_off_date.value_or(""), "Opening balances from QuickBooks", {}};
  entry.lines.reserve(plan.opening_lines.size());
  for (const auto& line : plan.opening_lines) {
    auto position = finder.find(line.qb_name);
    if (!position) return invalid("Choose where " + line.qb_name + " goes.");
    std::int64_t account = placed.at(plan.accounts[*position].qb_name);
    // With bills, Accounts Payable comes from the bills themselves.
    if (account == payables && !plan.bills.empty()) account = opening_equity;
    entry.lines.push_back({account, line.qb_name, line.debit_cents, line.credit_cents});
  }
  auto posted = ledger::insert_journal_entry(conn, entry, source::quickbooks, std::nullopt);
  // This depends on the ledger's wording: if its message no longer contains "must be equal", the
  // user sees the ledger's own text instead of this advice.
  if (!posted && posted.error().kind() == Error::Kind::Invalid &&
      posted.error().message().find("must be equal") != std::string::npos)
    return invalid(
        "The trial balance's debits and credits don't match. Export the Trial Balance again and check its totals.");
  return posted;
}

// Vendors are settled first, then the bills are created in one call. A vendor missing from the
// books is made with nothing but its name and counts towards vendors_created.
Result<std::int64_t> add_bills(db::Connection& conn, const Plan& plan, VendorNames& names, std::int64_t opening_equity,
                               ImportResult& result) {
  std::vector<payables::bills::OpeningBalance> openings;
  openings.reserve(plan.bills.size());
  for (const auto& bill : plan.bills) {
    auto vendor = names.find(bill.vendor);
    if (!vendor) {
      payables::vendors::Vendor v;
      v.name = bill.vendor;
      BEX_ASSIGN(vendor, add_vendor(conn, names, std::move(v), result));
    }
    openings.push_back({*vendor, bill.bill_number, bill.bill_date, bill.due_date, bill.amount_cents});
  }
  BEX_ASSIGN(auto ids, payables::bills::create_opening_in(conn, opening_equity, openings));
  return static_cast<std::int64_t>(ids.size());
}

// The reduced form leaves out the birth date and contact details and uses "NS" as the province, so
// that a bad value in one of those fields doesn't keep the employee out. A missing hire date
// becomes today in both forms.
payroll::Employee employee_from(const reports::EmployeeRow& row, const Plan& plan, const std::string& today,
                                const std::string& work_province, bool reduced) {
  payroll::Employee e;
  e.first_name = row.first_name;
  e.last_name = row.last_name;
  e.hire_date = row.hire_date.value_or(today);
  e.province = reduced ? "NS" : work_province;
  e.pay_frequency = plan.pay_frequency;
  e.pay_type = "hourly";
  e.vacation_pay_mode = "each_pay";
  e.dental_benefits_code = 1;
  if (!reduced) {
    e.birth_date = row.birth_date;
    e.email = row.email;
    e.phone = row.phone;
    e.address_line1 = row.address_line1;
    e.city = row.city;
    e.postal_code = row.postal_code;
    e.address_province = row.province;
  }
  return e;
}

Result<std::int64_t> add_employees(db::Connection& conn, const Plan& plan, const std::string& today) {
  BEX_TRY(modules::require(conn, "payroll"));
  BEX_ASSIGN(auto province, conn.query_optional_text("SELECT province FROM company_info WHERE id = 1"));
  const std::string work_province = province && !province->empty() ? *province : "NS";
  for (const auto& row : plan.employees) {
    auto saved = payroll::employees::save(conn, employee_from(row, plan, today, work_province, false));
    if (saved) continue;
    // Only a refusal is worth a second try: after a database failure SQLite may already have
    // rolled the transaction back, and anything further would commit on its own.
    if (saved.error().kind() != Error::Kind::Invalid) return fail(saved.error());
    // If the reduced record is refused as well, the error names the employee and ends the import.
    auto reduced = payroll::employees::save(conn, employee_from(row, plan, today, work_province, true));
    if (!reduced) return fail(named(row.first_name + " " + row.last_name + ": ", reduced.error()));
  }
  // Each pass of the loop either saved its employee or returned, so the plan's size is the number
  // created.
  return static_cast<std::int64_t>(plan.employees.size());
}

}  // namespace

// The order matters: accounts are placed before unused ones are deactivated, so the chosen ones
// are kept, and before the opening entry, which posts to them. Vendors come before bills so that
// bills find the full records. An error can come after earlier steps have written, so the caller
// must hold a transaction and roll it back.
Result<ImportResult> apply_in(db::Connection& conn, const Plan& plan, const std::string& today) {
  BEX_TRY(check_before_writing(conn, plan));
  ImportResult result;
  BEX_ASSIGN(auto placed, place_accounts(conn, plan, result));
  if (plan.deactivate_unused) BEX_TRY(deactivate_unused(conn, placed, result));
  BEX_ASSIGN(auto names, VendorNames::load(conn));
  BEX_TRY(add_vendors(conn, plan, names, result));
  // Both accounts are looked up even when the plan has no balances or bills, so a failed lookup
  // ends any import.
  BEX_ASSIGN(auto payables, ledger::account_id_by_number(conn, "2000"));
  BEX_ASSIGN(auto opening_equity, ledger::account_id_by_number(conn, "3900"));
  if (!plan.opening_lines.empty()) {
    BEX_ASSIGN(result.opening_entry_id, post_opening_entry(conn, plan, placed, payables, opening_equity));
  }
  if (!plan.bills.empty()) {
    BEX_ASSIGN(result.bills_created, add_bills(conn, plan, names, opening_equity, result));
  }
  if (!plan.employees.empty()) {
    BEX_ASSIGN(result.employees_created, add_employees(conn, plan, today));
  }
  return result;
}

// Supplies the transaction that apply_in needs but doesn't begin itself; code that already has one
// open can call apply_in directly.
Result<ImportResult> apply(db::Connection& conn, const Plan& plan, const std::string& today) {
  return db::in_transaction(conn, [&](db::Connection& c) { return apply_in(c, plan, today); });
}

}  // namespace quickbooks
