#pragma once
// Vendors: the suppliers the business buys from and owes, and the account test shared by
// everything that charges an account on a bill line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace payables::vendors {

struct Vendor {
  std::optional<std::int64_t> id;  // none for a new vendor
  std::string name;
  std::optional<std::string> contact_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::optional<std::string> postal_code;
  std::optional<std::string> account_number;
  std::optional<std::string> tax_number;
  std::optional<std::int64_t> default_account_id;
  std::optional<std::int64_t> default_tax_code_id;
  std::int64_t terms_days = 30;
  std::optional<std::string> notes;
  bool is_active = true;
};

// One row of the vendor list.
struct VendorSummary {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> contact_name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  bool is_active = true;
  std::int64_t balance_cents = 0;  // open amounts, every date and application counting
  std::int64_t overdue_cents = 0;  // open amounts of bills due before today
};

// The checks and cleaning of save, reading only.
Result<Vendor> normalize(db::Connection& conn, Vendor vendor);
// Inserts a vendor without an id, else updates that one; all checks come before the one write,
// so it needs no transaction and shares its caller's when there is one.
Result<std::int64_t> save(db::Connection& conn, const Vendor& vendor);
Result<Vendor> get(db::Connection& conn, std::int64_t id);
// Every vendor, active ones first, then by name ignoring ASCII case, with balance and overdue.
Result<std::vector<VendorSummary>> list(db::Connection& conn, const std::string& today);
// A row of the 17 vendor columns in their table order.
Result<Vendor> from_row(const db::Statement& row);
// Whether an account may be charged on a bill line: it exists, is active and isn't 2000.
Status check_line_account(db::Connection& conn, std::int64_t account_id);

}  // namespace payables::vendors
