/*
 * Reads invoices and credit notes back, voids posted ones and deletes drafts. get and list share
 * one SELECT and one row reader, so status, paid amount and balance are worked out alike in both.
 * Voiding reads the document's state first and then hands its refusals to the ledger's void
 * routine as a callback, all in one transaction. Nothing here edits a document's figures.
 */
#include "sales/invoices.hpp"

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/document_void.hpp"

namespace sales::invoices {
namespace {

// Every Invoice is read through this one statement; the tail selects and orders the rows.
std::string invoice_select(std::string_view tail) {
  return "SELECT i.id, i.customer_id, c.name, c.email, i.invoice_number, i.invoice_date, i.due_date, i.memo, "
         "CASE WHEN i.voided_at IS NOT NULL THEN 'voided' ELSE i.status END, i.tax_cents, i.total_cents, "
         "COALESCE((SELECT SUM(amount_cents) FROM effective_ar_allocations WHERE invoice_id = i.id OR credit_id = "
         "i.id), 0), "
         "i.journal_entry_id, i.stripe_link_url, i.is_credit "
         "FROM invoices i JOIN customers c ON c.id = i.customer_id " +
         std::string(tail);
}

InvoiceLine line_from_row(const db::Statement& row) {
  return {row.optional_int64(0), row.optional_text(1), row.optional_text(2),  row.text(3),          row.int64(4),
          row.int64(5),          row.int64(6),         row.optional_int64(7), row.optional_text(8), row.int64(9)};
}

InvoicePayment payment_from_row(const db::Statement& row) {
  return {row.int64(0), row.text(1), row.text(2), row.int64(3), row.boolean(4), row.boolean(5)};
}

constexpr ledger::PostedDocument posted_invoice{"invoices", source::invoice_void, "Invoice not found.",
                                                "Only a posted invoice can be voided."};

// The callback works from the values read at the top. It refuses a document that isn't posted,
// then one with applications still in effect, then one without an entry to reverse. The link id is
// read before voiding and handed back only when voiding succeeded.
Result<std::optional<std::string>> void_in(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto row,
             conn.query("SELECT status, journal_entry_id IS NOT NULL, stripe_link_id FROM invoices WHERE id = ?1", id));
  BEX_ASSIGN(bool found, row.step());
  const bool posted = found && row.text(0) == "posted";
  const bool has_entry = found && row.boolean(1);
  const auto link_id = found ? row.optional_text(2) : std::nullopt;
  BEX_TRY(ledger::void_document_in(conn, posted_invoice, id, [&]() -> Status {
    if (!posted) return invalid(posted_invoice.already_voided);  // a draft: the same sentence
    // Counts the effective view, so an application whose payment has been voided no longer blocks
    // the void.
    BEX_ASSIGN(
        auto applied,
        conn.query_int64("SELECT COUNT(*) FROM effective_ar_allocations WHERE invoice_id = ?1 OR credit_id = ?1", id));
    if (applied > 0)
      return invalid(
          "Payments or credit notes have been applied. Remove those applications (or void the payments or "
          "refunds) first.");
    if (!has_entry) return invalid("This invoice has no journal entry to reverse.");
    return {};
  }));
  return link_id;
}

}  // namespace

// Works only on rows of invoice_select. The braces fill the fields up to status in declaration
// order, which is why column 14, is_credit, appears in the middle; the money fields are set by
// name afterwards.
Invoice invoice_from_row(const db::Statement& row) {
  Invoice out{row.int64(0),         row.int64(1), row.text(2), row.optional_text(3), row.boolean(14),
              row.optional_text(4), row.text(5),  row.text(6), row.text(7),          row.text(8)};
  out.tax_cents = row.int64(9);
  out.total_cents = row.int64(10);
  out.paid_cents = row.int64(11);
  out.journal_entry_id = row.optional_int64(12);
  out.stripe_link_url = row.optional_text(13);
  // Stored figures passed every checked sum on entry, and what is applied never exceeds them.
  out.subtotal_cents = out.total_cents - out.tax_cents;
  // Drafts and voided documents show no balance. A posted total of 11300 with 1300 tax and 5000
  // applied gives a subtotal of 10000 and a balance of 6300. For a credit note the balance is the
  // part not yet applied, and it is positive here although open items count it as negative.
  out.balance_cents = out.status == "posted" ? out.total_cents - out.paid_cents : 0;
  return out;
}

Result<InvoiceDetail> get(db::Connection& conn, std::int64_t id) {
  InvoiceDetail detail;
  {
    // An unknown id ends the call here, before the lines, payments and applications are queried.
    BEX_ASSIGN(auto row, conn.query(invoice_select("WHERE i.id = ?1"), id));
    BEX_ASSIGN(bool found, row.step());
    if (!found) return invalid("Invoice not found.");
    detail.invoice = invoice_from_row(row);
  }
  // LEFT JOIN keeps draft lines that have no account or tax code yet; their number, name and code
  // come back as none.
  BEX_ASSIGN(auto lines, conn.query("SELECT l.account_id, a.number, a.name, l.description, l.quantity, "
                                    "l.unit_price_cents, l.amount_cents, l.tax_code_id, t.code, l.tax_cents "
                                    "FROM invoice_lines l LEFT JOIN accounts a ON a.id = l.account_id "
                                    "LEFT JOIN tax_codes t ON t.id = l.tax_code_id "
                                    "WHERE l.invoice_id = ?1 ORDER BY l.id",
                                    id));
  BEX_ASSIGN(detail.lines, lines.collect(line_from_row));
  // The table itself, not the effective view: a voided payment stays listed.
  BEX_ASSIGN(auto payments, conn.query("SELECT p.id, p.date, p.reference, a.amount_cents, "
                                       "p.stripe_session_id IS NOT NULL, p.voided_at IS NOT NULL "
                                       "FROM ar_allocations a JOIN customer_payments p ON p.id = a.payment_id "
                                       "WHERE a.invoice_id = ?1 ORDER BY p.date, p.id",
                                       id));
  BEX_ASSIGN(detail.payments, payments.collect(payment_from_row));
  // Invoices and credit notes draw their ids from the same table, so the kind has to come from
  // is_credit. Credit notes applied to an invoice appear here and not among the payments, which
  // join customer_payments.
  BEX_ASSIGN(detail.applications,
             allocations::for_document(
                 conn, detail.invoice.is_credit ? allocations::credit_kind : allocations::invoice_kind, id));
  return detail;
}

// Without a customer the parameter is NULL and the first condition lets every row through. The id
// settles the order of documents with the same date, newest first.
Result<std::vector<Invoice>> list(db::Connection& conn, std::optional<std::int64_t> customer_id) {
  BEX_ASSIGN(auto rows, conn.query(invoice_select("WHERE ?1 IS NULL OR i.customer_id = ?1 "
                                                  "ORDER BY i.invoice_date DESC, i.id DESC"),
                                   customer_id));
  return rows.collect(invoice_from_row);
}

Result<std::optional<std::string>> void_invoice(db::Connection& conn, std::int64_t id) {
  // The checks and the reversal share one transaction, so a failure partway leaves the document as
  // it was.
  return db::in_transaction(conn, [&](db::Connection& c) { return void_in(c, id); });
}

Status delete_draft(db::Connection& conn, std::int64_t id) {
  // The status test is part of the DELETE, so no separate check is needed beforehand. Zero rows
  // means either a document past the draft stage or an unknown id, and both get the same message.
  BEX_ASSIGN(int deleted, conn.execute("DELETE FROM invoices WHERE id = ?1 AND status = 'draft'", id));
  if (deleted == 0) return invalid("Only a draft can be deleted. Void a posted invoice instead.");
  return {};
}

}  // namespace sales::invoices
