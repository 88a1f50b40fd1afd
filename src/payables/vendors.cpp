/*
 * Checks, stores and reads vendor records, and lists them with what is owed. save() passes its
 * input through normalize() and then updates or inserts, depending on whether there is an id;
 * get() reads a record back through from_row(). list() joins open items to vendors in memory, not
 * in SQL. The columns string, bind_columns(), the two statements in save() and from_row() share
 * one column order, so a change to one must be made in all of them.
 */
#include "payables/vendors.hpp"

#include <unordered_map>

#include "companies/details.hpp"
#include "text/unicode.hpp"
#include "money.hpp"
#include "payables/allocations.hpp"
#include "db/rows.hpp"

namespace payables::vendors {
namespace {

constexpr std::string_view columns =
    "id, name, contact_name, email, phone, address_line1, address_line2, city, province, postal_code, "
    "account_number, tax_number, default_account_id, default_tax_code_id, terms_days, notes, is_active";

std::optional<std::string> upper(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return text::upper_full(*text);
}

// The 16 stored columns from name to is_active as ?1 … ?16.
Status bind_columns(db::Statement& stmt, const Vendor& v) {
  return stmt.bind_all(v.name, v.contact_name, v.email, v.phone, v.address_line1, v.address_line2, v.city, v.province,
                       v.postal_code, v.account_number, v.tax_number, v.default_account_id, v.default_tax_code_id,
                       v.terms_days, v.notes, v.is_active);
}

}  // namespace

// An active account of whatever type passes unless its number is 2000, as the type isn't read. The
// last message speaks of a bill, but normalize() applies the same rule to a vendor's default
// account.
Status check_line_account(db::Connection& conn, std::int64_t account_id) {
  struct Found {
    std::string number;
    bool active;
  };
  BEX_ASSIGN(auto account, db::rows::lookup(
                               conn, "SELECT number, is_active FROM accounts WHERE id = ?1",
                               [](const db::Statement& row) -> Result<Found> {
                                 BEX_ASSIGN(auto number, db::rows::text(row, 0));
                                 BEX_ASSIGN(bool active, db::rows::boolean(row, 1));
                                 return Found{std::move(number), active};
                               },
                               account_id));
  if (!account) return invalid("Choose an account.");
  if (!account->active) return invalid("That account is inactive.");
  if (account->number == "2000")
    return invalid("Choose what the bill is for, such as Purchases or Rent, not Accounts Payable.");
  return {};
}

// Works on its own copy, so a caller must store the result and not what it passed in. The name is
// trimmed before the duplicate search, so " Acme " clashes with a stored "acme". For a new vendor
// ?2 is NULL, and IS NOT then holds for the stored ids, where <> would match nothing; for an
// existing one it leaves out the vendor itself.
Result<Vendor> normalize(db::Connection& conn, Vendor v) {
  v.name = text::trim_white_space(v.name);
  if (v.name.empty()) return invalid("Enter the vendor's name.");
  // NOCASE folds ASCII letters only, so names differing in other letters stay distinct.
  BEX_ASSIGN(auto clash, db::rows::lookup(
                             conn, "SELECT id FROM vendors WHERE name = ?1 COLLATE NOCASE AND id IS NOT ?2",
                             [](const db::Statement& row) { return db::rows::int64(row, 0); }, v.name, v.id));
  if (clash) return invalid("There's already a vendor named " + v.name + ".");
  if (v.terms_days < 0 || v.terms_days > 365) return invalid("Payment terms must be between 0 and 365 days.");
  if (v.default_account_id) BEX_TRY(check_line_account(conn, *v.default_account_id));
  if (v.default_tax_code_id) {
    BEX_ASSIGN(auto code,
               db::rows::lookup(
                   conn, "SELECT id FROM tax_codes WHERE id = ?1",
                   [](const db::Statement& row) { return db::rows::int64(row, 0); }, *v.default_tax_code_id));
    if (!code) return invalid("Choose a tax code.");
  }
  for (auto* text : {&v.contact_name, &v.email, &v.phone, &v.address_line1, &v.address_line2, &v.city, &v.province,
                     &v.postal_code, &v.account_number, &v.tax_number, &v.notes})
    *text = companies::trimmed(*text);
  // These three are stored in capitals, so "on" becomes "ON"; the other fields keep their case.
  v.province = upper(v.province);
  v.postal_code = upper(v.postal_code);
  v.tax_number = upper(v.tax_number);
  return v;
}

Result<std::int64_t> save(db::Connection& conn, const Vendor& vendor) {
  BEX_ASSIGN(Vendor v, normalize(conn, vendor));
  if (v.id) {
    BEX_ASSIGN(auto update, conn.prepare("UPDATE vendors SET name = ?1, contact_name = ?2, email = ?3, phone = ?4, "
                                         "address_line1 = ?5, address_line2 = ?6, city = ?7, province = ?8, "
                                         "postal_code = ?9, account_number = ?10, tax_number = ?11, "
                                         "default_account_id = ?12, default_tax_code_id = ?13, terms_days = ?14, "
                                         "notes = ?15, is_active = ?16 WHERE id = ?17"));
    BEX_TRY(bind_columns(update, v));
    // bind_columns fills ?1 to ?16, which both statements share; the id is the seventeenth, used
    // by the UPDATE alone.
    BEX_TRY(update.bind(17, *v.id));
    BEX_TRY(update.run());
    // SQLite counts a matched row as changed even when its values stay the same, so 0 means no
    // vendor has this id.
    if (conn.changes() == 0) return invalid("Vendor not found.");
    return *v.id;
  }
  BEX_ASSIGN(auto insert,
             conn.prepare("INSERT INTO vendors (name, contact_name, email, phone, address_line1, "
                          "address_line2, city, province, postal_code, account_number, tax_number, "
                          "default_account_id, default_tax_code_id, terms_days, notes, is_active) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"));
  BEX_TRY(bind_columns(insert, v));
  BEX_TRY(insert.run());
  return conn.last_insert_rowid();
}

Result<Vendor> from_row(const db::Statement& row) {
  Vendor v;
  BEX_ASSIGN(v.id, db::rows::optional_int64(row, 0));
  BEX_ASSIGN(v.name, db::rows::text(row, 1));
  // col runs from 2 to 11 along ten text columns, so this list must keep the order of the columns
  // string. notes sits at 15, after the defaults and the terms, and is read on its own.
  int col = 2;
  for (auto* text : {&v.contact_name, &v.email, &v.phone, &v.address_line1, &v.address_line2, &v.city, &v.province,
                     &v.postal_code, &v.account_number, &v.tax_number}) {
    BEX_ASSIGN(*text, db::rows::optional_text(row, col));
    ++col;
  }
  BEX_ASSIGN(v.default_account_id, db::rows::optional_int64(row, 12));
  BEX_ASSIGN(v.default_tax_code_id, db::rows::optional_int64(row, 13));
  BEX_ASSIGN(v.terms_days, db::rows::int64(row, 14));
  BEX_ASSIGN(v.notes, db::rows::optional_text(row, 15));
  BEX_ASSIGN(v.is_active, db::rows::boolean(row, 16));
  return v;
}

// An unknown id is an error and not an empty result; payments::create relies on this to refuse an
// unknown vendor before posting.
Result<Vendor> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto vendor,
             db::rows::lookup(conn, "SELECT " + std::string(columns) + " FROM vendors WHERE id = ?1", from_row, id));
  if (!vendor) return invalid("Vendor not found.");
  return std::move(*vendor);
}

Result<std::vector<VendorSummary>> list(db::Connection& conn, const std::string& today) {
  struct Totals {
    money::Sum balance, overdue;
  };
  // Totals are gathered by vendor id before the vendors are read, so open items are loaded once
  // and not per vendor.
  std::unordered_map<std::int64_t, Totals> totals;
  BEX_ASSIGN(auto open, allocations::open_items(conn, allocations::no_date_limit, std::nullopt));
  for (const auto& item : open) {
    auto& t = totals[item.vendor_id];
    BEX_TRY(t.balance.add(item.open_cents));
    // Dates are compared as text, which needs the same year-first format on both sides. A bill due
    // today is not yet overdue, and items of other kinds count in the balance alone.
    if (item.kind == "bill" && item.due_date < today) BEX_TRY(t.overdue.add(item.open_cents));
  }
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        "SELECT id, name, contact_name, phone, email, is_active FROM vendors "
                                        "ORDER BY is_active DESC, name COLLATE NOCASE, id"));
  return db::rows::read_all<VendorSummary>(stmt, [&](const db::Statement& row) -> Result<VendorSummary> {
    VendorSummary s;
    BEX_ASSIGN(s.id, db::rows::int64(row, 0));
    BEX_ASSIGN(s.name, db::rows::text(row, 1));
    BEX_ASSIGN(s.contact_name, db::rows::optional_text(row, 2));
    BEX_ASSIGN(s.phone, db::rows::optional_text(row, 3));
    BEX_ASSIGN(s.email, db::rows::optional_text(row, 4));
    BEX_ASSIGN(s.is_active, db::rows::boolean(row, 5));
    // Looking up with find adds nothing to the map, and a vendor with nothing open keeps the
    // values VendorSummary starts with.
    if (auto it = totals.find(s.id); it != totals.end()) {
      s.balance_cents = it->second.balance.total();
      s.overdue_cents = it->second.overdue.total();
    }
    return s;
  });
}

}  // namespace payables::vendors
