#pragma once
// A Wave import in two steps: the preview reads the export and the books and proposes a plan,
// writing nothing; the import reads the export again from the plan's path and carries the
// plan out in one transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"
#include "quickbooks/chart.hpp"
#include "wave/export.hpp"

namespace wave {

struct AccountMap {
  std::string wave_name;
  std::string wave_group;
  std::string wave_type;
  std::optional<std::int64_t> existing_id;
  std::string new_number;
  std::string new_name;
  std::string account_type;
  bool sales_tax = false;
  std::int64_t balance_cents = 0;
  std::int64_t line_count = 0;
};

struct Plan {
  std::string path;
  std::vector<AccountMap> accounts;
  bool deactivate_unused = false;
  bool include_transactions = true;
};

// What a vendor or customer still had open at the end of the export; never 0.
struct OpenBalance {
  std::string name;
  std::int64_t amount_cents = 0;
};

struct OpenBalances {
  std::vector<OpenBalance> vendors;
  std::vector<OpenBalance> customers;
};

struct Preview {
  Plan plan;
  std::vector<std::string> notes;
  std::optional<std::string> first_date, last_date;
  std::int64_t new_transactions = 0;
  std::int64_t already_imported = 0;
  std::vector<std::string> new_vendors;
  std::int64_t existing_vendors = 0;
  std::vector<std::string> new_customers;
  std::int64_t existing_customers = 0;
  std::vector<OpenBalance> vendor_balances;
  std::vector<OpenBalance> customer_balances;
  std::int64_t other_entries = 0;
};

struct ImportResult {
  std::int64_t accounts_created = 0;
  std::int64_t accounts_matched = 0;
  std::int64_t accounts_deactivated = 0;
  std::int64_t entries_posted = 0;
  std::int64_t entries_skipped = 0;
  std::int64_t vendors_created = 0;
  std::int64_t customers_created = 0;
  std::int64_t bills_created = 0;
  std::int64_t invoices_created = 0;
  std::optional<std::string> first_date, last_date;
};

Result<Preview> preview(db::Connection& conn, const std::string& path);
// Reads the export, then applies the plan in one transaction: all of it or nothing.
Result<ImportResult> apply(db::Connection& conn, const Plan& plan);
Result<ImportResult> apply_in(db::Connection& conn, const Plan& plan, const Export& wave_export);

// The proposal for one Wave account, from its first line; a new number joins `used`.
AccountMap map_account(const Line& first_line, const std::vector<quickbooks::Existing>& chart,
                       quickbooks::UsedNumbers& used);
// 0 assets, 1 liabilities, 2 equity, 3 income, 4 the rest.
int group_order(std::string_view group);

// Which transactions count: the ones whose date is valid and which pass the check. Dates are
// asked of the database once each.
class Checker {
public:
  explicit Checker(db::Connection& conn) : conn_(conn) {}
  Result<Transaction::Checked> check(const Transaction& t);

private:
  db::Connection& conn_;
  std::unordered_map<std::string, bool> valid_dates_;
};

// What each vendor and customer still had open: summed over the transactions that pass the
// check, the ones an import posts, so the opening bills agree with the posted history.
Result<OpenBalances> open_balances(db::Connection& conn, const std::vector<Transaction>& transactions);
Result<std::unordered_set<std::string>> imported_ids(db::Connection& conn);
// Whether the table ("vendors" or "customers", never outside text) has this name, trimmed,
// ignoring the case of A to Z.
Result<bool> name_exists(db::Connection& conn, std::string_view table, std::string_view name);
// An accountant's copy takes no import: its entries would never be sent back.
Status refuse_in_accountant_copy(db::Connection& conn);

Json to_json(const AccountMap& row);
Json to_json(const Plan& plan);
Json to_json(const OpenBalance& balance);
Json to_json(const Preview& preview);
Json to_json(const ImportResult& result);
json_read::Read<void> read_record(const Json& value, AccountMap& out);
json_read::Read<void> read_record(const Json& value, Plan& out);

}  // namespace wave
