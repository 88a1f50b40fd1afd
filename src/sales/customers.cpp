/*
 * Checks, cleans and stores customer cards, reads them back, and lists customers with what each
 * one owes. A save sends the card through normalize, which stops at the first refusal, and then
 * writes it with a single INSERT or UPDATE. The list takes its figures from the open items of the
 * allocations code, adds them up per customer in memory and attaches the sums to the customer
 * rows. check_line_account also serves invoice entry, so a customer's default account and an
 * invoice line obey the same rule.
 */
#include "sales/customers.hpp"

#include <unordered_map>

#include "text/unicode.hpp"
#include "money.hpp"
#include "sales/allocations.hpp"
#include "sales/trimmed.hpp"

namespace sales::customers {
namespace {

// IS NOT also works for a new customer: the missing id binds as NULL, every stored id differs from
// it, and all names are compared, where <> would match no row. For an existing customer it leaves
// out the customer's own row, so saving without renaming is not refused. NOCASE folds ASCII
// letters only, so names differing just in É and é both pass.
Status check_name_free(db::Connection& conn, const std::string& name, std::optional<std::int64_t> id) {
  BEX_ASSIGN(auto found,
             conn.query("SELECT id FROM customers WHERE name = ?1 COLLATE NOCASE AND id IS NOT ?2", name, id));
  BEX_ASSIGN(bool taken, found.step());
  if (taken) return invalid("There's already a customer named " + name + ".");
  return {};
}

Status check_tax_code(db::Connection& conn, std::int64_t tax_code_id) {
  BEX_ASSIGN(auto found, conn.query("SELECT id FROM tax_codes WHERE id = ?1", tax_code_id));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return invalid("Choose a tax code.");
  return {};
}

std::optional<std::string> trimmed_upper(const std::optional<std::string>& typed) {
  auto kept = trimmed(typed);
  if (kept) *kept = text::upper_full(*kept);
  return kept;
}

// The checks in the order the user is told about them, then the clean-up of the texts.
Status normalize(db::Connection& conn, Customer& c) {
  // Trimmed before the checks, so a name of blanks counts as empty and the search for duplicates
  // compares the text that will be stored.
  c.name = text::trim_white_space(c.name);
  if (c.name.empty()) return invalid("Enter the customer's name.");
  BEX_TRY(check_name_free(conn, c.name, c.id));
  if (c.terms_days < 0 || c.terms_days > 365) return invalid("Payment terms must be between 0 and 365 days.");
  if (c.default_account_id) BEX_TRY(check_line_account(conn, *c.default_account_id));
  if (c.default_tax_code_id) BEX_TRY(check_tax_code(conn, *c.default_tax_code_id));
  for (auto* field : {&c.contact_name, &c.email, &c.phone, &c.address_line1, &c.address_line2, &c.city, &c.notes})
    *field = trimmed(*field);
  c.province = trimmed_upper(c.province);
  c.postal_code = trimmed_upper(c.postal_code);
  return {};
}

}  // namespace

// Reads by position and fills Customer in the order its fields are declared, so the struct,
// `columns` and the indexes here must change together.
Customer from_row(const db::Statement& row) {
  return {row.int64(0),         row.text(1),           row.optional_text(2),   row.optional_text(3),
          row.optional_text(4), row.optional_text(5),  row.optional_text(6),   row.optional_text(7),
          row.optional_text(8), row.optional_text(9),  row.optional_int64(10), row.optional_int64(11),
          row.int64(12),        row.optional_text(13), row.boolean(14)};
}

Status check_line_account(db::Connection& conn, std::int64_t account_id) {
  BEX_ASSIGN(auto found, conn.query("SELECT number, is_active FROM accounts WHERE id = ?1", account_id));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return invalid("Choose an account.");
  if (!found.boolean(1)) return invalid("That account is inactive.");
  // The entry of an invoice debits 1100 with the whole total. A line on the same account would
  // credit it back: an untaxed line of 5000 cents would debit and credit 1100 by 5000, leaving the
  // receivable unchanged.
  if (found.text(0) == "1100")
    return invalid("Choose what the invoice is for, such as Sales, not Accounts Receivable.");
  return {};
}

Result<std::int64_t> save(db::Connection& conn, Customer c) {
  BEX_TRY(normalize(conn, c));
  if (!c.id) {
    BEX_TRY(
        conn.execute("INSERT INTO customers (name, contact_name, email, phone, address_line1, address_line2, city, "
                     "province, postal_code, default_account_id, default_tax_code_id, terms_days, notes, is_active) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                     c.name, c.contact_name, c.email, c.phone, c.address_line1, c.address_line2, c.city, c.province,
                     c.postal_code, c.default_account_id, c.default_tax_code_id, c.terms_days, c.notes, c.is_active));
    return conn.last_insert_rowid();
  }
  BEX_ASSIGN(int changed,
             conn.execute("UPDATE customers SET name = ?1, contact_name = ?2, email = ?3, phone = ?4, "
                          "address_line1 = ?5, address_line2 = ?6, city = ?7, province = ?8, postal_code = ?9, "
                          "default_account_id = ?10, default_tax_code_id = ?11, terms_days = ?12, notes = ?13, "
                          "is_active = ?14 WHERE id = ?15",
                          c.name, c.contact_name, c.email, c.phone, c.address_line1, c.address_line2, c.city,
                          c.province, c.postal_code, c.default_account_id, c.default_tax_code_id, c.terms_days, c.notes,
                          c.is_active, *c.id));
  // SQLite counts the rows the WHERE clause matched, even when no value changed, so zero means
  // that no customer has this id.
  if (changed == 0) return invalid("Customer not found.");
  return *c.id;
}

Result<Customer> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto found, conn.query("SELECT " + std::string(columns) + " FROM customers WHERE id = ?1", id));
  BEX_ASSIGN(bool exists, found.step());
  if (!exists) return invalid("Customer not found.");
  return from_row(found);
}

Result<std::vector<CustomerSummary>> list(db::Connection& conn, std::string_view today) {
  struct Owed {
    money::Sum balance, overdue;
  };
  // Filled completely before the customers are read; the row callback below only looks sums up.
  std::unordered_map<std::int64_t, Owed> owed;
  BEX_ASSIGN(auto items, allocations::open_items(conn, allocations::no_date_limit, std::nullopt));
  for (const auto& item : items) {
    auto& sums = owed[item.customer_id];
    BEX_TRY(sums.balance.add(item.open_cents));
    // Credits lower the balance but not the overdue sum, and an item due today is not yet overdue.
    // With an invoice of 10000 cents due yesterday and an unapplied payment of -3000, the balance
    // is 7000 and overdue is 10000.
    if (item.open_cents > 0 && item.due_date < today) BEX_TRY(sums.overdue.add(item.open_cents));
  }
  BEX_ASSIGN(auto rows, conn.prepare("SELECT id, name, contact_name, email, phone, is_active FROM customers "
                                     "ORDER BY is_active DESC, name COLLATE NOCASE"));
  return rows.collect([&](const db::Statement& row) {
    CustomerSummary summary{row.int64(0),         row.text(1),          row.optional_text(2),
                            row.optional_text(3), row.optional_text(4), row.boolean(5)};
    // A customer without open items has no entry here and keeps the zeros of CustomerSummary.
    if (auto it = owed.find(summary.id); it != owed.end()) {
      summary.balance_cents = it->second.balance.total();
      summary.overdue_cents = it->second.overdue.total();
    }
    return summary;
  });
}

}  // namespace sales::customers
