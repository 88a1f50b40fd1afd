/*
 * Builds one customer's statement for a period. Everything dated before the period is summed into
 * the opening balance, then the period's documents are walked in order to give each line its
 * running balance, and the last of these is the closing balance. Both passes use the same query
 * through documents, so the same kinds and signs count in each. The open items and their aging
 * come from a separate calculation as of the end date.
 */
#include "sales/statements.hpp"

#include "db/connection.hpp"
#include "money.hpp"
#include "sales/allocations.hpp"

namespace sales::statements {
namespace {

// Invoices and refunds count as positive, credit notes and payments as negative; unposted or
// voided invoices and voided payments are left out. Dates compare as text, and a null ?2 removes
// the lower bound. The ids come from two tables and can coincide, so order_key sorts before id.
constexpr std::string_view documents_sql =
    "SELECT date, kind, id, number, due_date, amount FROM ("
    " SELECT i.invoice_date AS date, CASE WHEN i.is_credit = 1 THEN 'credit' ELSE 'invoice' END AS kind, i.id AS id,"
    " i.invoice_number AS number, CASE WHEN i.is_credit = 1 THEN NULL ELSE i.due_date END AS due_date,"
    " CASE WHEN i.is_credit = 1 THEN -i.total_cents ELSE i.total_cents END AS amount, 0 AS order_key"
    " FROM invoices i WHERE i.customer_id = ?1 AND i.status = 'posted' AND i.voided_at IS NULL"
    " UNION ALL"
    " SELECT p.date, CASE WHEN p.is_refund = 1 THEN 'refund' ELSE 'payment' END, p.id, NULLIF(p.reference, ''), NULL,"
    " CASE WHEN p.is_refund = 1 THEN p.amount_cents ELSE -p.amount_cents END, 1"
    " FROM customer_payments p WHERE p.customer_id = ?1 AND p.voided_at IS NULL"
    ") WHERE date <= ?3 AND (?2 IS NULL OR date >= ?2) ORDER BY date, order_key, id";

}  // namespace

Result<std::vector<Document>> documents(db::Connection& conn, std::int64_t customer_id,
                                        std::optional<std::string_view> first, std::string_view last) {
  BEX_ASSIGN(auto rows, conn.query(documents_sql, customer_id, first, last));
  return rows.collect([](const db::Statement& row) {
    // Filled by position, so the order must match both the SELECT and the members of Document.
    return Document{row.text(0), row.text(1), row.int64(2), row.optional_text(3), row.optional_text(4), row.int64(5)};
  });
}

Result<Statement> build(db::Connection& conn, std::int64_t customer_id, std::string_view from, std::string_view to) {
  BEX_ASSIGN(bool from_valid, db::is_valid_date(conn, from));
  // The end date is only tested once the start date has passed, so to_valid stands for both.
  BEX_ASSIGN(bool to_valid, from_valid ? db::is_valid_date(conn, to) : Result<bool>(false));
  if (!to_valid) return invalid("Enter valid dates (YYYY-MM-DD).");
  // Comparing text gives the right order because both dates are now known to be valid. Equal dates
  // are allowed and give a one-day statement.
  if (from > to) return invalid("The start date is after the end date.");
  Statement out;
  BEX_ASSIGN(out.customer, customers::get(conn, customer_id));
  out.from = std::string(from);
  out.to = std::string(to);
  // A period from 2024-03-01 brings forward everything dated up to 2024-02-29, so no document
  // lands in both the opening balance and the lines.
  BEX_ASSIGN(auto day_before, conn.query_optional_text("SELECT date(?1, '-1 day')", from));
  BEX_ASSIGN(auto before, documents(conn, customer_id, std::nullopt, day_before.value_or("")));
  for (const auto& document : before) {
    BEX_ASSIGN(out.opening_balance_cents, money::add(out.opening_balance_cents, document.signed_cents));
  }

  BEX_ASSIGN(auto period, documents(conn, customer_id, from, to));
  std::int64_t balance = out.opening_balance_cents;
  out.lines.reserve(period.size());
  for (auto& document : period) {
    // From an opening balance of 5000, an invoice of 10000 gives a charge of 10000 and a balance
    // of 15000; a payment of 4000 then gives a credit of 4000 and a balance of 11000. If the
    // addition fails, the whole statement fails.
    BEX_ASSIGN(balance, money::add(balance, document.signed_cents));
    const std::int64_t charge = document.signed_cents > 0 ? document.signed_cents : 0;
    // A credit is never the most negative figure: stored amounts are positive.
    const std::int64_t credit = document.signed_cents < 0 ? -document.signed_cents : 0;
    out.lines.push_back({std::move(document.date), std::move(document.kind), document.id, std::move(document.number),
                         std::move(document.due_date), charge, credit, balance});
  }
  out.closing_balance_cents = balance;

  // The customer's row of the aging as of `to`, aged from the same open items.
  BEX_ASSIGN(auto open, allocations::open_items(conn, to, customer_id));
  // The aging has to be worked out before the loop below, which moves the dates out of the open
  // items.
  BEX_ASSIGN(out.buckets, aging::buckets_of(open, to));
  out.open.reserve(open.size());
  for (auto& item : open)
    out.open.push_back({std::move(item.kind), item.id, std::move(item.number), std::move(item.date),
                        std::move(item.due_date), item.open_cents});
  return out;
}

}  // namespace sales::statements
