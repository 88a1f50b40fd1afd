#pragma once
// A QuickBooks import in two steps: the preview reads the chosen report files and the books and
// proposes a plan, writing nothing; the import carries out the plan the user confirmed, in one
// transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"
#include "quickbooks/mapping.hpp"
#include "quickbooks/reports.hpp"

namespace quickbooks {

// The chosen report files, full paths; none for a report left out.
struct ImportFiles {
  std::optional<std::string> account_list, trial_balance, vendors, unpaid_bills, employees;
};

struct Plan {
  std::optional<std::string> cut_off_date;  // YYYY-MM-DD
  std::vector<AccountMap> accounts;
  std::vector<reports::TrialBalanceLine> opening_lines;
  std::vector<reports::VendorRow> vendors;
  std::vector<reports::BillRow> bills;
  std::vector<reports::EmployeeRow> employees;
  std::string pay_frequency = "biweekly";
  bool deactivate_unused = false;
};

struct Preview {
  Plan plan;
  std::vector<std::string> notes;
  std::int64_t existing_vendors = 0;
  std::int64_t existing_entries = 0;
  bool already_imported = false;
  bool payroll_enabled = false;
};

struct ImportResult {
  std::int64_t accounts_created = 0;
  std::int64_t accounts_matched = 0;
  std::int64_t accounts_deactivated = 0;
  std::int64_t vendors_created = 0;
  std::optional<std::int64_t> opening_entry_id;
  std::int64_t bills_created = 0;
  std::int64_t employees_created = 0;
};

Result<Preview> preview(db::Connection& conn, const ImportFiles& files);
// The plan in a transaction of its own: all of it or nothing.
Result<ImportResult> apply(db::Connection& conn, const Plan& plan, const std::string& today);
// The same inside the caller's transaction.
Result<ImportResult> apply_in(db::Connection& conn, const Plan& plan, const std::string& today);

// The vendor of this name, trimmed, ignoring ASCII case.
Result<std::optional<std::int64_t>> vendor_id(db::Connection& conn, std::string_view name);
Result<bool> opening_entry_exists(db::Connection& conn);
Result<bool> opening_bills_exist(db::Connection& conn);
// An accountant's copy takes no import: its entries would never be sent back.
Status refuse_in_accountant_copy(db::Connection& conn);

Json to_json(const Plan& plan);
Json to_json(const Preview& preview);
Json to_json(const ImportResult& result);
json_read::Read<void> read_record(const Json& value, ImportFiles& out);
json_read::Read<void> read_record(const Json& value, Plan& out);

}  // namespace quickbooks
