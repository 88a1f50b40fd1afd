/*
 * Gives payables tests short ways to build input, store documents and read back the entries behind
 * them. The builders line and bill just look up ids and fill structs, so nothing is stored until
 * the result goes to post or to the real save, whereas vendor, post and pay write at once through
 * the shared conn. Failures are recorded with EXPECT and the test carries on, with vendor and post
 * returning 0 in place of an id.
 */
#pragma once
// A fresh company file for the payables tests, with vendors, bills and the entries they post.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "ledger/books.hpp"
#include "modules/modules.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"
#include "support/temp_dir.hpp"

namespace payables_tests {

using payables::bills::BillInput;
using payables::bills::BillLineInput;

using ledger_tests::failure;

// One stored journal line as "number|description|debit|credit".
using EntryLines = std::vector<std::string>;

// The connection, account lookup, count and failure text come from the ledger tests, and this adds
// the payables side on the same company file.
struct Books : ledger_tests::Books {
  // The single number a query answers.
  std::int64_t one(const std::string& sql) { return count(sql); }
  // The code goes into the SQL text as it stands, so pass plain codes without quotes, such as
  // "HST-ON".
  std::int64_t tax_code(const std::string& code) { return one("SELECT id FROM tax_codes WHERE code = '" + code + "'"); }

  // The list replaces the enabled set, so a module left out of it is turned off. ASSERT_TRUE needs
  // a void function and leaves only this one, not the calling test.
  void modules(const std::vector<std::string>& keys) { ASSERT_TRUE(modules::set_enabled(conn, keys)); }

  std::int64_t vendor(const std::string& name, std::int64_t terms = 30) {
    payables::vendors::Vendor v;
    v.name = name;
    v.terms_days = terms;
    auto id = payables::vendors::save(conn, v);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  // cents is the amount before tax and may be negative or zero. The tax itself is worked out when
  // the bill is saved.
  BillLineInput line(const std::string& account_number, std::int64_t cents, std::optional<std::string> tax = {}) {
    BillLineInput l;
    l.account_id = account(account_number);
    l.amount_cents = cents;
    if (tax) l.tax_code_id = tax_code(*tax);
    return l;
  }

  // The default date matters to callers: tests lock the books through 2025-03-01 to close a bill
  // built without a date.
  BillInput bill(std::int64_t vendor_id, std::vector<BillLineInput> lines, std::optional<std::string> number = {},
                 const std::string& date = "2025-03-01", const std::string& due = "2025-03-31") {
    BillInput b;
    b.vendor_id = vendor_id;
    b.bill_number = std::move(number);
    b.bill_date = date;
    b.due_date = due;
    b.lines = std::move(lines);
    return b;
  }

  // For saves that must succeed. An input that carries an id updates that bill, and tests of
  // refusals call save directly.
  std::int64_t post(const BillInput& input) {
    auto id = payables::bills::save(conn, input, true);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  // A posted payment of the vendor's, applied to the bill for part of it, as the payments code
  // will store one.
  std::int64_t pay(std::int64_t vendor_id, std::int64_t bill_id, std::int64_t cents,
                   const std::string& date = "2025-03-15", std::optional<std::int64_t> cheque = {}) {
    // Writes the header of the entry and no journal lines, so entry_lines on it is empty. It comes
    // first because the payment row stores its id.
    EXPECT_TRUE(
        conn.execute("INSERT INTO journal_entries (date, memo, source) VALUES (?1, 'Payment', 'bill_payment')", date));
    auto entry = conn.last_insert_rowid();
    EXPECT_TRUE(
        conn.execute("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, journal_entry_id, "
                     "cheque_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                     vendor_id, date, account("1010"), cents, entry, cheque));
    auto payment = conn.last_insert_rowid();
    // This row is what applies the money to the bill. Without it the payment would exist but leave
    // the bill's balance untouched.
    EXPECT_TRUE(
        conn.execute("INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents) VALUES (?1, ?2, ?3, ?4)",
                     date, payment, bill_id, cents));
    return payment;
  }

  // Sorting by line id returns the lines in the order they were stored, so tests can check posting
  // order as well as content.
  EntryLines entry_lines(std::int64_t entry_id) {
    EntryLines out;
    auto rows = conn.query(
        "SELECT a.number, l.description, l.debit_cents, l.credit_cents FROM journal_lines l "
        "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ?1 ORDER BY l.id",
        entry_id);
    EXPECT_TRUE(rows);
    while (rows && *rows->step())
      out.push_back(rows->text(0) + "|" + rows->text(1) + "|" + std::to_string(rows->int64(2)) + "|" +
                    std::to_string(rows->int64(3)));
    return out;
  }
  // Ask this of posted bills only, since a draft has no entry and its column is null.
  std::int64_t entry_of(std::int64_t bill_id) {
    return one("SELECT journal_entry_id FROM bills WHERE id = " + std::to_string(bill_id));
  }
};

}  // namespace payables_tests
