#pragma once
// Customers: the card, the two checks other sales documents share, and the list with what
// each customer owes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace sales::customers {

struct Customer {
  std::optional<std::int64_t> id;  // none: a new customer
  std::string name;
  std::optional<std::string> contact_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address_line1;
  std::optional<std::string> address_line2;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::optional<std::string> postal_code;
  std::optional<std::int64_t> default_account_id;
  std::optional<std::int64_t> default_tax_code_id;
  std::int64_t terms_days = 30;
  std::optional<std::string> notes;
  bool is_active = true;
};

struct CustomerSummary {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> contact_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  bool is_active = true;
  std::int64_t balance_cents = 0;
  std::int64_t overdue_cents = 0;
};

// Inserts a customer without id, else updates it; one statement, no transaction of its own.
Result<std::int64_t> save(db::Connection& conn, Customer customer);
Result<Customer> get(db::Connection& conn, std::int64_t id);
// Every customer, active first, then by name ignoring ASCII case; balances count every
// posted document, overdue the positive items due before `today`.
Result<std::vector<CustomerSummary>> list(db::Connection& conn, std::string_view today);
// Whether an account may be used on an invoice line.
Status check_line_account(db::Connection& conn, std::int64_t account_id);

// The customer columns in the order from_row reads them.
inline constexpr std::string_view columns =
    "id, name, contact_name, email, phone, address_line1, address_line2, city, province, postal_code, "
    "default_account_id, default_tax_code_id, terms_days, notes, is_active";
Customer from_row(const db::Statement& row);

}  // namespace sales::customers
