/*
 * Gives a test its own company to work in, plus short calls that put documents into it and read
 * them back as numbers or text. The constructor looks up account and tax code ids once, and the
 * builders reuse them, so a line from line() goes to account 4000. Customers and invoices pass
 * through the sales save functions, while payments, voids and lock dates are written straight to
 * the tables. A helper whose save or query fails records a test failure and still returns, with 0
 * or "<null>", so the test runs on from there.
 */
#pragma once
// A fresh company file with sales and GST/HST on and the starter chart and tax codes, with
// helpers to enter customers and documents and to look at what was stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "ledger/posting.hpp"
#include "modules/modules.hpp"
#include "sales/customers.hpp"
#include "sales/invoices.hpp"
#include "support/stored_lines.hpp"
#include "support/company_file.hpp"

namespace sales_tests {

using sales::invoices::InvoiceInput;
using sales::invoices::InvoiceLineInput;

using testing_support::failure;
using testing_support::StoredLine;

struct Books : testing_support::CompanyFile {
  // Row ids, not account numbers, so they can go straight into account_id columns and input
  // structs.
  std::int64_t chequing = 0, receivables = 0, collected = 0, sales_account = 0, other_income = 0;
  std::int64_t hst_ns = 0, exempt = 0, gst = 0;

  Books() {
    // lock() updates the row with id 1. Without this insert that UPDATE would match nothing,
    // succeed, and leave the books unlocked.
    EXPECT_TRUE(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Harbour Sales')"));
    // The list replaces the modules that were on: calling this again without a name turns that
    // module off.
    EXPECT_TRUE(modules::set_enabled(conn, {"sales_tax", "sales"}));
    chequing = account("1010");
    receivables = account("1100");
    collected = account("2100");
    sales_account = account("4000");
    other_income = account("4900");
    hst_ns = tax_code("HST-NS");
    exempt = tax_code("EXEMPT");
    gst = tax_code("GST");
  }

  std::int64_t tax_code(const std::string& code) {
    return count("SELECT id FROM tax_codes WHERE code = '" + code + "'");
  }

  // The outer layer says whether the query ran, the inner one whether it gave a value.
  // group_concat over an empty table is null, for instance, and comes back as "<null>", so it can
  // still be compared.
  std::string text(const std::string& sql) {
    auto t = conn.query_optional_text(sql);
    EXPECT_TRUE(t) << sql;
    return t && *t ? **t : std::string("<null>");
  }

  std::int64_t customer(const std::string& name, bool active = true) {
    sales::customers::Customer c;
    c.name = name;
    c.is_active = active;
    auto id = sales::customers::save(conn, c);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  // Quantity is in hundredths and price in cents: line(200, 1250) is two at $12.50, or 2500 cents.
  InvoiceLineInput line(std::int64_t quantity, std::int64_t price, std::optional<std::int64_t> tax = std::nullopt,
                        std::string description = "") const {
    return {sales_account, std::move(description), quantity, price, tax};
  }
  InvoiceInput invoice(std::int64_t customer_id, const std::string& date, std::vector<InvoiceLineInput> lines,
                       bool credit = false) const {
    // With no id, saving makes a new document; tests set the id to save over a stored one. It's
    // due on its own date.
    return {std::nullopt, customer_id, date, date, "", credit, std::move(lines)};
  }

  // A posted invoice (or credit note) of one untaxed line of the amount.
  std::int64_t posted(std::int64_t customer_id, const std::string& date, std::int64_t cents, bool credit = false) {
    // 100 hundredths is a quantity of one, so the document totals exactly cents.
    auto id = sales::invoices::save(conn, invoice(customer_id, date, {line(100, cents)}, credit), true);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  // A payment received (or a refund paid out) stored as the payments screen stores it.
  std::int64_t payment(std::int64_t customer_id, const std::string& date, std::int64_t cents,
                       const std::string& reference = "", bool refund = false) {
    // The payment row stores the entry's id, so the entry goes in first. One transaction around
    // both keeps an entry from staying behind without its payment.
    auto id = db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
      ledger::NewJournalEntry entry{date, "Payment", {}};
      // A payment of 2500 debits chequing and credits receivables by 2500; a refund swaps the
      // sides. The amount stays positive in both, and is_refund tells them apart.
      if (refund)
        entry.lines = {{receivables, "", cents, 0}, {chequing, "", 0, cents}};
      else
        entry.lines = {{chequing, "", cents, 0}, {receivables, "", 0, cents}};
      BEX_ASSIGN(auto entry_id,
                 ledger::insert_journal_entry(c, entry, refund ? "customer_refund" : "customer_payment", std::nullopt));
      BEX_TRY(
          c.execute("INSERT INTO customer_payments (customer_id, date, account_id, reference, amount_cents, "
                    "journal_entry_id, is_refund) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    customer_id, date, chequing, reference, cents, entry_id, refund));
      // Must directly follow the payment insert: it returns the connection's latest row id, which
      // before that was from the journal insert.
      return c.last_insert_rowid();
    });
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  void void_payment(std::int64_t payment_id) {
    // Marks the payment and posts no reversing entry, so its journal lines stay in the books.
    EXPECT_TRUE(conn.execute("UPDATE customer_payments SET voided_at = datetime('now') WHERE id = ?1", payment_id));
  }

  void lock(const std::string& date) {
    EXPECT_TRUE(conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", date));
  }

  std::vector<StoredLine> lines_of(std::int64_t entry_id) { return testing_support::stored_lines(conn, entry_id); }

  // Everything a refused posting must leave as it was: documents, lines, numbers, the books.
  std::string snapshot() {
    std::string out;
    // The ifnull matters: in SQLite, joining text to a null gives null, and group_concat skips
    // nulls, so a draft without a number would drop out of the snapshot.
    for (const char* sql : {
             "SELECT group_concat(id || ':' || status || ':' || ifnull(invoice_number, '-') || ':' || customer_id || "
             "':' "
             "|| total_cents || ':' || is_credit, ',') FROM invoices",
             "SELECT group_concat(invoice_id || ':' || amount_cents || ':' || description, ',') FROM invoice_lines",
             "SELECT next_number || '/' || credit_next_number FROM invoice_settings",
             "SELECT COUNT(*) || '/' || ifnull(SUM(debit_cents), 0) FROM journal_lines",
             "SELECT COUNT(*) FROM journal_entries",
         })
      out += text(sql) + "|";
    return out;
  }
};

}  // namespace sales_tests
