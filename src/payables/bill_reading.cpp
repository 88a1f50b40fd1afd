// Reading bills and credit notes with their lines and applications.
#include "money.hpp"
#include "payables/bills.hpp"
#include "db/rows.hpp"

namespace payables::bills {
namespace {

// The 14 columns bill_from_row reads, followed by the caller's condition.
constexpr std::string_view bill_query =
    "SELECT b.id, b.vendor_id, v.name, b.is_credit, b.is_opening, b.bill_number, b.bill_date, b.due_date, b.memo, "
    "CASE WHEN b.voided_at IS NOT NULL THEN 'voided' ELSE b.status END, b.tax_cents, b.total_cents, "
    "(SELECT COALESCE(SUM(e.amount_cents), 0) FROM effective_ap_allocations e "
    "WHERE e.bill_id = b.id OR e.credit_id = b.id), b.journal_entry_id "
    "FROM bills b JOIN vendors v ON v.id = b.vendor_id ";

// Reads by position, so the column order has to stay in step with the SELECT in get. The account,
// tax code and item names come from outer joins and are therefore optional.
Result<BillLine> line_from_row(const db::Statement& row) {
  BillLine l;
  BEX_ASSIGN(l.account_id, db::rows::optional_int64(row, 0));
  BEX_ASSIGN(l.account_number, db::rows::optional_text(row, 1));
  BEX_ASSIGN(l.account_name, db::rows::optional_text(row, 2));
  BEX_ASSIGN(l.description, db::rows::text(row, 3));
  BEX_ASSIGN(l.amount_cents, db::rows::int64(row, 4));
  BEX_ASSIGN(l.tax_code_id, db::rows::optional_int64(row, 5));
  BEX_ASSIGN(l.tax_code, db::rows::optional_text(row, 6));
  BEX_ASSIGN(l.tax_cents, db::rows::int64(row, 7));
  BEX_ASSIGN(l.item_id, db::rows::optional_int64(row, 8));
  BEX_ASSIGN(l.item_name, db::rows::optional_text(row, 9));
  BEX_ASSIGN(l.quantity, db::rows::optional_int64(row, 10));
  BEX_ASSIGN(l.unit_price_cents, db::rows::optional_int64(row, 11));
  return l;
}

}  // namespace

// Shared by list and get through bill_query. Any other query passed to it must yield the same 14
// columns in the same order.
Result<Bill> bill_from_row(const db::Statement& row) {
  Bill b;
  BEX_ASSIGN(b.id, db::rows::int64(row, 0));
  BEX_ASSIGN(b.vendor_id, db::rows::int64(row, 1));
  BEX_ASSIGN(b.vendor_name, db::rows::text(row, 2));
  BEX_ASSIGN(b.is_credit, db::rows::boolean(row, 3));
  BEX_ASSIGN(b.is_opening, db::rows::boolean(row, 4));
  BEX_ASSIGN(b.bill_number, db::rows::optional_text(row, 5));
  BEX_ASSIGN(b.bill_date, db::rows::text(row, 6));
  BEX_ASSIGN(b.due_date, db::rows::text(row, 7));
  BEX_ASSIGN(b.memo, db::rows::text(row, 8));
  // The query derives "voided" from voided_at, because void_bill leaves the stored status at
  // "posted".
  BEX_ASSIGN(b.status, db::rows::text(row, 9));
  BEX_ASSIGN(b.tax_cents, db::rows::int64(row, 10));
  BEX_ASSIGN(b.total_cents, db::rows::int64(row, 11));
  // Summed from the allocations on each read, so there is no stored figure to keep in step; 0 when
  // nothing is applied.
  BEX_ASSIGN(b.applied_cents, db::rows::int64(row, 12));
  BEX_ASSIGN(b.journal_entry_id, db::rows::optional_int64(row, 13));
  // Derived, not read: a total of 11300 with tax of 1300 gives 10000.
  BEX_ASSIGN(b.subtotal_cents, money::sub(b.total_cents, b.tax_cents));
  // Drafts and voided bills keep the default balance of 0. A posted total of 11300 with 5000
  // applied leaves 6300.
  if (b.status == "posted") {
    BEX_ASSIGN(b.balance_cents, money::sub(b.total_cents, b.applied_cents));
  }
  return b;
}

// Without a vendor, ?1 is null and the condition holds for every row. Drafts and voided bills are
// listed too, and bills of the same date come latest entered first.
Result<std::vector<Bill>> list(db::Connection& conn, std::optional<std::int64_t> vendor_id) {
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        std::string(bill_query) +
                                            "WHERE ?1 IS NULL OR b.vendor_id = ?1 ORDER BY b.bill_date DESC, b.id DESC",
                                        vendor_id));
  return db::rows::read_all<Bill>(stmt, bill_from_row);
}

Result<BillDetail> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto bill, db::rows::lookup(conn, std::string(bill_query) + "WHERE b.id = ?1", bill_from_row, id));
  if (!bill) return invalid("Bill not found.");
  BillDetail detail;
  detail.bill = std::move(*bill);
  // The outer joins keep draft lines that have no account yet; inner joins would silently drop
  // them. Sorting by id follows the order in which write_lines inserts.
  BEX_ASSIGN(auto lines, db::rows::bound(conn,
                                         "SELECT l.account_id, a.number, a.name, l.description, l.amount_cents, "
                                         "l.tax_code_id, t.code, l.tax_cents, l.item_id, i.name, l.quantity, "
                                         "l.unit_price_cents FROM bill_lines l "
                                         "LEFT JOIN accounts a ON a.id = l.account_id "
                                         "LEFT JOIN tax_codes t ON t.id = l.tax_code_id "
                                         "LEFT JOIN inventory_items i ON i.id = l.item_id "
                                         "WHERE l.bill_id = ?1 ORDER BY l.id",
                                         id));
  BEX_ASSIGN(detail.lines, db::rows::read_all<BillLine>(lines, line_from_row));
  // Bills and credit notes share one table and its ids, so the word tells which side of an
  // application this document is on.
  BEX_ASSIGN(detail.applications,
             allocations::for_document(conn, detail.bill.is_credit ? "credit" : "bill", detail.bill.id));
  return detail;
}

}  // namespace payables::bills
