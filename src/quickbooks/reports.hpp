#pragma once
// The QuickBooks report readers: rows of one export in, the report's records and notes out.
// They work on rows only and touch no database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"
#include "quickbooks/sheet.hpp"

namespace quickbooks::reports {

using Notes = std::vector<std::string>;

struct QbAccount {
  std::string qb_name;  // the account cell as written, parents included
  std::string name;     // own name: the last segment, without a leading number
  std::string qb_type;
  std::optional<std::string> number;
  std::optional<std::string> description;
};

struct TrialBalanceLine {
  std::string qb_name;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct VendorRow {
  std::string name;
  std::optional<std::string> contact_name, email, phone, address_line1, city, province, postal_code, account_number,
      tax_number;
  std::int64_t terms_days = 30;
  std::optional<std::string> notes;
};

struct BillRow {
  std::string vendor;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::int64_t amount_cents = 0;  // negative for a credit
};

struct EmployeeRow {
  std::string first_name, last_name;
  std::optional<std::string> email, phone, address_line1, city, province, postal_code, hire_date, birth_date;
};

struct AccountList {
  std::vector<QbAccount> accounts;
  Notes notes;
};
struct TrialBalance {
  std::vector<TrialBalanceLine> lines;
  std::optional<std::string> as_of;
  Notes notes;
};
struct Vendors {
  std::vector<VendorRow> vendors;
  Notes notes;
};
struct UnpaidBills {
  std::vector<BillRow> bills;
  Notes notes;
};
struct Employees {
  std::vector<EmployeeRow> employees;
  Notes notes;
};

Result<AccountList> account_list(const sheet::Rows& rows);
Result<TrialBalance> trial_balance(const sheet::Rows& rows);
Result<Vendors> vendors(const sheet::Rows& rows);
Result<UnpaidBills> unpaid_bills(const sheet::Rows& rows);
Result<Employees> employees(const sheet::Rows& rows);

struct NumberAndName {
  std::optional<std::string> number;
  std::string name;
};
// "6420 Printing" gives 6420 and Printing; "Budget 2024" has no number.
NumberAndName split_number(std::string_view text);
// "Total", "TOTAL", "Total Expenses"; not "Totals" or "Total:".
bool is_total(std::string_view text);
// The first run of a phone cell holding at least seven digits.
std::optional<std::string> first_phone(std::string_view text);
// "12 Main St, Anytown, NS B0B 1A0, Canada" into street, city, province and postal code,
// filling only what the row doesn't have.
void split_address(std::optional<std::string>& address_line1, std::optional<std::string>& city,
                   std::optional<std::string>& province, std::optional<std::string>& postal_code);

// "That file doesn't look like the {report} report ({reason}). Check you picked the right file."
Error wrong_report(std::string_view report, std::string_view reason);
// The part after the last colon, trimmed.
std::string own_segment(std::string_view qb_name);

Json to_json(const TrialBalanceLine& line);
Json to_json(const VendorRow& row);
Json to_json(const BillRow& row);
Json to_json(const EmployeeRow& row);
json_read::Read<void> read_record(const Json& value, TrialBalanceLine& out);
json_read::Read<void> read_record(const Json& value, VendorRow& out);
json_read::Read<void> read_record(const Json& value, BillRow& out);
json_read::Read<void> read_record(const Json& value, EmployeeRow& out);

}  // namespace quickbooks::reports
