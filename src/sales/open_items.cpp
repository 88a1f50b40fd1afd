#include "sales/allocations.hpp"

namespace sales::allocations {
namespace {

// ?1 the as-of date, ?2 the customer or NULL. Only applications dated on or before the as-of
// date count, and only those in which nothing on either side is voided.
constexpr std::string_view open_items_sql = R"(
WITH alloc AS (
  SELECT payment_id, credit_id, invoice_id, refund_id, amount_cents
  FROM effective_ar_allocations WHERE date <= ?1
),
items (kind, id, customer_id, number, date, due_date, open_cents) AS (
  SELECT 'invoice', i.id, i.customer_id, i.invoice_number, i.invoice_date, i.due_date,
         i.total_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.invoice_id = i.id), 0)
  FROM invoices i
  WHERE i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = 0 AND i.invoice_date <= ?1
  UNION ALL
  SELECT 'credit', i.id, i.customer_id, i.invoice_number, i.invoice_date, i.invoice_date,
         -(i.total_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.credit_id = i.id), 0))
  FROM invoices i
  WHERE i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = 1 AND i.invoice_date <= ?1
  UNION ALL
  SELECT 'payment', p.id, p.customer_id, NULLIF(p.reference, ''), p.date, p.date,
         -(p.amount_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.payment_id = p.id), 0))
  FROM customer_payments p
  WHERE p.voided_at IS NULL AND p.is_refund = 0 AND p.date <= ?1
  UNION ALL
  SELECT 'refund', p.id, p.customer_id, NULLIF(p.reference, ''), p.date, p.date,
         p.amount_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.refund_id = p.id), 0)
  FROM customer_payments p
  WHERE p.voided_at IS NULL AND p.is_refund = 1 AND p.date <= ?1
)
SELECT it.kind, it.id, it.customer_id, c.name, it.number, it.date, it.due_date, it.open_cents
FROM items it JOIN customers c ON c.id = it.customer_id
WHERE it.open_cents <> 0 AND (?2 IS NULL OR it.customer_id = ?2)
ORDER BY c.name COLLATE NOCASE, it.customer_id, it.due_date, it.date, it.id
)";

}  // namespace

Result<std::vector<OpenItem>> open_items(db::Connection& conn, std::string_view as_of,
                                         std::optional<std::int64_t> customer_id) {
  BEX_ASSIGN(auto rows, conn.query(open_items_sql, as_of, customer_id));
  std::vector<OpenItem> out;
  for (;;) {
    BEX_ASSIGN(bool row, rows.step());
    if (!row) break;
    out.push_back({rows.text(0), rows.int64(1), rows.int64(2), rows.text(3), rows.optional_text(4), rows.text(5),
                   rows.text(6), rows.int64(7)});
  }
  return out;
}

}  // namespace sales::allocations
