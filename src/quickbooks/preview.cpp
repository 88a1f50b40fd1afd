// The first step of a QuickBooks import: read the chosen reports, compare them with the books
// and propose a plan. Nothing is written.
#include "db/rows.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "quickbooks/books.hpp"
#include "quickbooks/plan.hpp"

namespace quickbooks {
namespace {

// No path gives success with an empty optional, so callers can tell a report left out from one
// that failed to read. The report type is deduced from what the reader's Result holds.
template <class Reader>
auto read_report(const std::optional<std::string>& path, Reader&& reader)
    -> Result<std::optional<typename std::invoke_result_t<Reader, const sheet::Rows&>::value_type>> {
  using Report = typename std::invoke_result_t<Reader, const sheet::Rows&>::value_type;
  if (!path) return std::optional<Report>();
  BEX_ASSIGN(auto rows, sheet::read(std::filesystem::path(*path)));
  BEX_ASSIGN(auto report, reader(rows));
  return std::optional<Report>(std::move(report));
}

void append(std::vector<std::string>& notes, const std::vector<std::string>& more) {
  notes.insert(notes.end(), more.begin(), more.end());
}

// Accounts Payable by the trial balance: minus the balances of the rows typed as payables.
Result<std::int64_t> payables_balance(const std::vector<AccountMap>& rows) {
  // Balances are debit minus credit, so a payable of 500.00 is stored as -50000 and subtracting it
  // gives 50000. Rows known only from the trial balance have no qb_type and are not counted.
  money::Sum sum;
  for (const auto& row : rows)
    if (row.qb_type && sheet::norm(*row.qb_type).starts_with("accounts payable")) sum -= row.balance_cents;
  return sum.value();
}

// NOCASE in SQLite folds ASCII letters only, so names differing in the case of an accented letter
// count as different people.
Result<bool> employee_on_file(db::Connection& conn, const reports::EmployeeRow& row) {
  BEX_ASSIGN(auto found, db::rows::aggregate(conn,
                                             "SELECT EXISTS (SELECT 1 FROM employees WHERE first_name = ?1 COLLATE "
                                             "NOCASE AND last_name = ?2 COLLATE NOCASE)",
                                             row.first_name, row.last_name));
  return found != 0;
}

// Counts rows that still need a decision: neither an existing account nor a type for a new one.
// Each condition adds 0 or 1.
std::size_t untyped_rows(const std::vector<AccountMap>& rows) {
  std::size_t count = 0;
  for (const auto& row : rows) count += !row.existing_id && row.account_type.empty();
  return count;
}

}  // namespace

// The order of the reports matters: accounts come first because trial-balance lines are looked up
// among their rows, and the trial balance comes before the bills because their total is checked
// against its balances.
Result<Preview> preview(db::Connection& conn, const ImportFiles& files) {
  BEX_TRY(refuse_in_accountant_copy(conn));
  if (!files.account_list && !files.trial_balance && !files.vendors && !files.unpaid_bills && !files.employees)
    return invalid("Choose at least one QuickBooks report to import.");
  Preview out;
  Plan& plan = out.plan;
  BEX_ASSIGN(auto existing, existing_accounts(conn));
  // Must run before `existing` is moved into the chart. The same set is passed to every
  // map_account call, so no two new accounts are proposed the same number.
  UsedNumbers used = used_numbers(existing);
  const Chart chart(std::move(existing));

  BEX_ASSIGN(auto account_list, read_report(files.account_list, reports::account_list));
  if (account_list) {
    append(out.notes, account_list->notes);
    for (const auto& account : account_list->accounts) {
      // An unrecognized type doesn't drop the account: it is still mapped, by number or name
      // without a type test, and if that fails its row waits for the user's choice.
      auto type = account_type_for(account.qb_type);
      if (!type)
        out.notes.push_back("QuickBooks account type \"" + account.qb_type + "\" (" + account.qb_name +
                            ") wasn't recognized; choose its type.");
      plan.accounts.push_back(map_account(account, type, chart, used));
    }
  }

  BEX_ASSIGN(auto trial_balance, read_report(files.trial_balance, reports::trial_balance));
  if (trial_balance) {
    append(out.notes, trial_balance->notes);
    plan.cut_off_date = trial_balance->as_of;
    RowFinder finder(plan.accounts);
    for (auto& line : trial_balance->lines) {
      auto position = finder.find(line.qb_name);
      if (!position) {
        // The size before push_back is the index of the new row; the finder is told of it so that
        // a later line of the same name lands there too.
        position = plan.accounts.size();
        plan.accounts.push_back(map_account(account_from_line(line.qb_name), std::nullopt, chart, used));
        finder.add(plan.accounts.back(), *position);
      }
      // Taken only after the push_back above, which may reallocate the vector and would leave an
      // earlier reference dangling.
      auto& row = plan.accounts[*position];
      BEX_ASSIGN(auto net, money::sub(line.debit_cents, line.credit_cents));
      // Added rather than assigned, since several lines can belong to one row: a debit of 120.00
      // and then a credit of 20.00 leave 10000.
      BEX_ASSIGN(row.balance_cents, money::add(row.balance_cents, net));
      plan.opening_lines.push_back(std::move(line));
    }
    if (auto untyped = untyped_rows(plan.accounts))
      out.notes.push_back(std::to_string(untyped) +
                          " account(s) in the trial balance weren't in the Account List; choose where each goes.");
  }

  BEX_ASSIGN(auto vendor_report, read_report(files.vendors, reports::vendors));
  if (vendor_report) {
    append(out.notes, vendor_report->notes);
    BEX_ASSIGN(auto names, VendorNames::load(conn));
    for (auto& vendor : vendor_report->vendors) {
      // Vendors already in the books are only counted; the plan holds just the new ones.
      if (names.find(vendor.name))
        ++out.existing_vendors;
      else
        plan.vendors.push_back(std::move(vendor));
    }
  }

  BEX_ASSIGN(auto bill_report, read_report(files.unpaid_bills, reports::unpaid_bills));
  if (bill_report) {
    append(out.notes, bill_report->notes);
    plan.bills = std::move(bill_report->bills);
    // Without opening lines there is no payables balance to compare with.
    if (!plan.opening_lines.empty()) {
      money::Sum bills;
      // Credits are negative and lower the total: bills of 500.00 and -50.00 add up to 45000. A
      // difference from the payables only adds a note and doesn't stop the preview.
      for (const auto& bill : plan.bills) bills += bill.amount_cents;
      BEX_ASSIGN(auto bills_total, bills.value());
      BEX_ASSIGN(auto payables, payables_balance(plan.accounts));
      if (bills_total != payables)
        out.notes.push_back("The unpaid bills add up to " + money(bills_total) +
                            ", but Accounts Payable in the trial balance is " + money(payables) +
                            ". Check both reports are as of the same date.");
    }
  }

  BEX_ASSIGN(auto enabled, modules::enabled(conn));
  out.payroll_enabled = std::find(enabled.begin(), enabled.end(), "payroll") != enabled.end();

  BEX_ASSIGN(auto employee_report, read_report(files.employees, reports::employees));
  if (employee_report) {
    append(out.notes, employee_report->notes);
    for (auto& employee : employee_report->employees) {
      BEX_ASSIGN(bool on_file, employee_on_file(conn, employee));
      if (!on_file) plan.employees.push_back(std::move(employee));
    }
    // With Payroll off the new employees are taken out of the plan again, so it can't ask for an
    // import the note says isn't available yet.
    if (!out.payroll_enabled && !plan.employees.empty()) {
      out.notes.push_back("Turn on Payroll under Settings → Features to import employees.");
      plan.employees.clear();
    }
  }

  BEX_ASSIGN(out.existing_entries, db::rows::aggregate(conn, "SELECT count(*) FROM journal_entries"));
  if (!plan.opening_lines.empty()) {
    BEX_ASSIGN(out.already_imported, opening_entry_exists(conn));
  }
  // Asked only while the flag is still false, otherwise a false answer here would overwrite a true
  // one from the opening entry.
  if (!out.already_imported && !plan.bills.empty()) {
    BEX_ASSIGN(out.already_imported, opening_bills_exist(conn));
  }
  plan.pay_frequency = "biweekly";
  // Only a plan with accounts shows the box on the screen; without it nothing may be deactivated.
  plan.deactivate_unused = out.existing_entries == 0 && !plan.accounts.empty();
  return out;
}

}  // namespace quickbooks
