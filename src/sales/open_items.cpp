/*
 * Lists what is still open on a given date, as signed cents, for one customer or for the whole
 * book. The SQL text is built from shared pieces: each branch takes one kind of document and
 * subtracts what was applied to or from it by that date. open_items then picks the text that fits
 * its filter and reads the rows by column position, so the final SELECT and the row reader have to
 * change together.
 */
#include "sales/allocations.hpp"

namespace sales::allocations {
namespace {

// What is applied to or from one document, counting only applications dated on or before the
// as-of date (?1) in which nothing on either side is voided.
std::string applied(std::string_view column, std::string_view alias) {
  // SUM over no rows is NULL, and a NULL open amount would fail the "<> 0" test and drop an
  // untouched document, hence the COALESCE to 0.
  return "COALESCE((SELECT SUM(a.amount_cents) FROM effective_ar_allocations a WHERE a." + std::string(column) + " = " +
         std::string(alias) + ".id AND a.date <= ?1), 0)";
}

// One statement, the customer (?2) tested in each branch so that its index serves one customer.
std::string open_items_sql(bool one_customer) {
  const std::string invoice_customer = one_customer ? " AND i.customer_id = ?2" : "";
  const std::string payment_customer = one_customer ? " AND p.customer_id = ?2" : "";
  const std::string posted = "i.status = 'posted' AND i.voided_at IS NULL AND i.invoice_date <= ?1" + invoice_customer;
  const std::string received = "p.voided_at IS NULL AND p.date <= ?1" + payment_customer;
  // Charges are positive and what reduces them negative: an invoice of 10000 with 4000 applied
  // gives 6000, while a payment of 5000 with 4000 applied gives -1000. Only invoices have a due
  // date of their own; the other branches repeat the document date.
  return "WITH items (kind, id, customer_id, number, date, due_date, open_cents) AS ("
         " SELECT 'invoice', i.id, i.customer_id, i.invoice_number, i.invoice_date, i.due_date, i.total_cents - " +
         applied("invoice_id", "i") + " FROM invoices i WHERE i.is_credit = 0 AND " + posted +
         " UNION ALL SELECT 'credit', i.id, i.customer_id, i.invoice_number, i.invoice_date, i.invoice_date, "
         "-(i.total_cents - " +
         applied("credit_id", "i") + ") FROM invoices i WHERE i.is_credit = 1 AND " + posted +
         " UNION ALL SELECT 'payment', p.id, p.customer_id, NULLIF(p.reference, ''), p.date, p.date, "
         "-(p.amount_cents - " +
         applied("payment_id", "p") + ") FROM customer_payments p WHERE p.is_refund = 0 AND " + received +
         " UNION ALL SELECT 'refund', p.id, p.customer_id, NULLIF(p.reference, ''), p.date, p.date, p.amount_cents - " +
         applied("refund_id", "p") + " FROM customer_payments p WHERE p.is_refund = 1 AND " + received +
         ") SELECT it.kind, it.id, it.customer_id, c.name, it.number, it.date, it.due_date, it.open_cents "
         "FROM items it JOIN customers c ON c.id = it.customer_id WHERE it.open_cents <> 0 "
         "ORDER BY c.name COLLATE NOCASE, it.customer_id, it.due_date, it.date, it.id";
}

}  // namespace

Result<std::vector<OpenItem>> open_items(db::Connection& conn, std::string_view as_of,
                                         std::optional<std::int64_t> customer_id) {
  static const std::string every_customer = open_items_sql(false);
  static const std::string one_customer = open_items_sql(true);
  // ?2 occurs only in the one-customer text, so the number of bound values must follow the choice
  // of text.
  auto rows = customer_id ? conn.query(one_customer, as_of, *customer_id) : conn.query(every_customer, as_of);
  if (!rows) return fail(std::move(rows).error());
  return rows->collect([](const db::Statement& row) {
    return OpenItem{row.text(0),          row.int64(1), row.int64(2), row.text(3),
                    row.optional_text(4), row.text(5),  row.text(6),  row.int64(7)};
  });
}

}  // namespace sales::allocations
