/*
 * Writes a payment link onto an invoice, either unconditionally by id or only while the invoice is
 * posted and not voided.
 */
#include "sales/payment_links.hpp"

namespace sales::invoices {

Status set_payment_link(db::Connection& conn, std::int64_t id, const std::string& link_id, const std::string& url) {
  BEX_TRY(
      conn.execute("UPDATE invoices SET stripe_link_id = ?1, stripe_link_url = ?2 WHERE id = ?3", link_id, url, id));
  return {};
}

Result<StoredLink> store_payment_link(db::Connection& conn, std::int64_t id, const std::string& link_id,
                                      const std::string& url) {
  BEX_ASSIGN(
      auto row,
      conn.query("SELECT status = 'posted' AND voided_at IS NULL, stripe_link_id FROM invoices WHERE id = ?1", id));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return fail(db::Connection::no_rows());
  if (!row.boolean(0)) return StoredLink{};
  // The older link is read before the update overwrites it; afterwards its id would be lost to the
  // caller.
  StoredLink out{true, row.optional_text(1)};
  BEX_TRY(set_payment_link(conn, id, link_id, url));
  return out;
}

}  // namespace sales::invoices
