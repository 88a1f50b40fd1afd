#include "payables/allocations.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "ledger/format.hpp"
#include "db/rows.hpp"

namespace payables::allocations {
namespace {

// One branch per kind; each sums the effective applications on or before ?1 for its own column.
constexpr std::string_view open_items_sql = R"(
WITH alloc AS (SELECT * FROM effective_ap_allocations WHERE date <= ?1),
items AS (
  SELECT 'bill' AS kind, b.id, b.vendor_id, b.bill_number AS number, b.bill_date AS date, b.due_date,
         b.total_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.bill_id = b.id), 0) AS open_cents
  FROM effective_bills b
  WHERE b.is_credit = 0 AND b.bill_date <= ?1 AND (?2 IS NULL OR b.vendor_id = ?2)
  UNION ALL
  SELECT 'credit', b.id, b.vendor_id, b.bill_number, b.bill_date, b.bill_date,
         -(b.total_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.credit_id = b.id), 0))
  FROM effective_bills b
  WHERE b.is_credit = 1 AND b.bill_date <= ?1 AND (?2 IS NULL OR b.vendor_id = ?2)
  UNION ALL
  SELECT 'payment', p.id, p.vendor_id, COALESCE('Cheque ' || p.cheque_number, NULLIF(p.reference, '')), p.date, p.date,
         -(p.amount_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.payment_id = p.id), 0))
  FROM bill_payments p
  WHERE p.voided_at IS NULL AND p.is_refund = 0 AND p.date <= ?1 AND (?2 IS NULL OR p.vendor_id = ?2)
  UNION ALL
  SELECT 'refund', p.id, p.vendor_id, NULLIF(p.reference, ''), p.date, p.date,
         p.amount_cents - COALESCE((SELECT SUM(a.amount_cents) FROM alloc a WHERE a.refund_id = p.id), 0)
  FROM bill_payments p
  WHERE p.voided_at IS NULL AND p.is_refund = 1 AND p.date <= ?1 AND (?2 IS NULL OR p.vendor_id = ?2)
)
SELECT i.kind, i.id, i.vendor_id, v.name, i.number, i.date, i.due_date, i.open_cents
FROM items i JOIN vendors v ON v.id = i.vendor_id
WHERE i.open_cents <> 0
ORDER BY v.name COLLATE NOCASE, i.vendor_id, i.due_date, i.date, i.id)";

Result<OpenItem> open_item_from_row(const db::Statement& row) {
  OpenItem item;
  BEX_ASSIGN(item.kind, db::rows::text(row, 0));
  BEX_ASSIGN(item.id, db::rows::int64(row, 1));
  BEX_ASSIGN(item.vendor_id, db::rows::int64(row, 2));
  BEX_ASSIGN(item.vendor_name, db::rows::text(row, 3));
  BEX_ASSIGN(item.number, db::rows::optional_text(row, 4));
  BEX_ASSIGN(item.date, db::rows::text(row, 5));
  BEX_ASSIGN(item.due_date, db::rows::text(row, 6));
  BEX_ASSIGN(item.open_cents, db::rows::int64(row, 7));
  return item;
}

// How a document of the other side is named on an application.
Result<std::string> label(db::Connection& conn, std::string_view kind, std::int64_t id) {
  if (kind == "payment" || kind == "refund") {
    struct Payment {
      std::string date;
      std::optional<std::int64_t> cheque;
      std::string reference;
    };
    BEX_ASSIGN(auto found, db::rows::lookup(
                               conn, "SELECT date, cheque_number, reference FROM bill_payments WHERE id = ?1",
                               [](const db::Statement& row) -> Result<Payment> {
                                 Payment p;
                                 BEX_ASSIGN(p.date, db::rows::text(row, 0));
                                 BEX_ASSIGN(p.cheque, db::rows::optional_int64(row, 1));
                                 BEX_ASSIGN(p.reference, db::rows::text(row, 2));
                                 return p;
                               },
                               id));
    if (!found) return fail(db::Connection::no_rows());
    std::string word = kind == "payment" ? "Payment " : "Refund ";
    if (found->cheque) return word + found->date + " · cheque " + std::to_string(*found->cheque);
    if (!found->reference.empty()) return word + found->date + " · " + found->reference;
    return word + found->date;
  }
  struct BillName {
    std::optional<std::string> number;
    std::string date;
  };
  BEX_ASSIGN(auto found, db::rows::lookup(
                             conn, "SELECT bill_number, bill_date FROM bills WHERE id = ?1",
                             [](const db::Statement& row) -> Result<BillName> {
                               BillName b;
                               BEX_ASSIGN(b.number, db::rows::optional_text(row, 0));
                               BEX_ASSIGN(b.date, db::rows::text(row, 1));
                               return b;
                             },
                             id));
  if (!found) return fail(db::Connection::no_rows());
  std::string word = kind == "bill" ? "Bill" : "Credit note";
  if (found->number) return word + " #" + *found->number;
  return word + " dated " + found->date;
}

}  // namespace

Result<std::vector<OpenItem>> open_items(db::Connection& conn, std::string_view as_of,
                                         std::optional<std::int64_t> vendor_id) {
  BEX_ASSIGN(auto stmt, db::rows::bound(conn, open_items_sql, as_of, vendor_id));
  return db::rows::read_all<OpenItem>(stmt, open_item_from_row);
}

Result<std::vector<Application>> for_document(db::Connection& conn, std::string_view kind, std::int64_t id) {
  std::string column, other;
  if (kind == "payment" || kind == "credit") {
    column = kind == "payment" ? "payment_id" : "credit_id";
    other = "CASE WHEN a.bill_id IS NOT NULL THEN 'bill' ELSE 'refund' END, COALESCE(a.bill_id, a.refund_id)";
  } else if (kind == "bill" || kind == "refund") {
    column = kind == "bill" ? "bill_id" : "refund_id";
    other = "CASE WHEN a.payment_id IS NOT NULL THEN 'payment' ELSE 'credit' END, COALESCE(a.payment_id, a.credit_id)";
  } else {
    return invalid("Unknown document type.");
  }
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        "SELECT a.id, a.date, a.amount_cents, e.id IS NOT NULL, " + other +
                                            " FROM ap_allocations a LEFT JOIN effective_ap_allocations e ON e.id = a.id"
                                            " WHERE a." +
                                            column + " = ?1 ORDER BY a.date, a.id",
                                        id));
  BEX_ASSIGN(auto applications,
             db::rows::read_all<Application>(stmt, [](const db::Statement& row) -> Result<Application> {
               Application a;
               BEX_ASSIGN(a.id, db::rows::int64(row, 0));
               BEX_ASSIGN(a.date, db::rows::text(row, 1));
               BEX_ASSIGN(a.amount_cents, db::rows::int64(row, 2));
               BEX_ASSIGN(a.effective, db::rows::boolean(row, 3));
               BEX_ASSIGN(a.kind, db::rows::text(row, 4));
               BEX_ASSIGN(a.doc_id, db::rows::int64(row, 5));
               return a;
             }));
  for (auto& a : applications) {
    BEX_ASSIGN(a.label, label(conn, a.kind, a.doc_id));
  }
  return applications;
}

Result<std::optional<Remaining>> remaining(db::Connection& conn, std::string_view kind, std::int64_t id) {
  auto read = [](const db::Statement& row) -> Result<Remaining> {
    Remaining r;
    BEX_ASSIGN(r.vendor_id, db::rows::int64(row, 0));
    BEX_ASSIGN(r.date, db::rows::text(row, 1));
    BEX_ASSIGN(r.open_cents, db::rows::int64(row, 2));
    return r;
  };
  if (kind == "payment" || kind == "refund")
    return db::rows::lookup(conn,
                            "SELECT vendor_id, date, amount_cents - COALESCE((SELECT SUM(amount_cents) FROM "
                            "effective_ap_allocations WHERE payment_id = ?1 OR refund_id = ?1), 0) FROM bill_payments "
                            "WHERE id = ?1 AND voided_at IS NULL AND is_refund = ?2",
                            read, id, kind == "refund");
  if (kind == "bill" || kind == "credit")
    return db::rows::lookup(conn,
                            "SELECT vendor_id, bill_date, total_cents - COALESCE((SELECT SUM(amount_cents) FROM "
                            "effective_ap_allocations WHERE bill_id = ?1 OR credit_id = ?1), 0) FROM effective_bills "
                            "WHERE id = ?1 AND is_credit = ?2",
                            read, id, kind == "credit");
  return invalid("Unknown document type.");
}

Result<std::int64_t> apply(db::Connection& conn, std::string_view date, Settling from, Settled to,
                           std::int64_t amount_cents) {
  const std::string from_word = from.is_payment ? "payment" : "credit note";
  const std::string to_word = to.is_bill ? "bill" : "refund";
  if (amount_cents <= 0) return invalid("Amounts applied must be more than zero.");
  BEX_ASSIGN(bool date_ok, db::is_valid_date(conn, date));
  if (!date_ok) return invalid("Enter the date it was applied.");
  BEX_ASSIGN(auto settling, remaining(conn, from.is_payment ? "payment" : "credit", from.id));
  if (!settling) return invalid("That " + from_word + " isn't posted, or has been voided.");
  BEX_ASSIGN(auto settled, remaining(conn, to.is_bill ? "bill" : "refund", to.id));
  if (!settled) return invalid("That " + to_word + " isn't posted, or has been voided.");
  if (settling->vendor_id != settled->vendor_id) return invalid("The " + to_word + " is from a different vendor.");
  const std::string& later = std::max(settling->date, settled->date);
  if (date < std::string_view(later))
    return invalid("It can't be applied before " + later + ", the later of the two dates.");
  if (amount_cents > settled->open_cents)
    return invalid("That's more than the " + ledger::format_cents(settled->open_cents) + " still open on the " +
                   to_word + ".");
  if (amount_cents > settling->open_cents)
    return invalid("That's more than the " + ledger::format_cents(settling->open_cents) + " left on the " + from_word +
                   ".");
  auto side = [](bool chosen, std::int64_t id) { return chosen ? std::optional<std::int64_t>(id) : std::nullopt; };
  BEX_TRY(
      conn.execute("INSERT INTO ap_allocations (date, payment_id, credit_id, bill_id, refund_id, amount_cents) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   date, side(from.is_payment, from.id), side(!from.is_payment, from.id), side(to.is_bill, to.id),
                   side(!to.is_bill, to.id), amount_cents));
  return conn.last_insert_rowid();
}

Status apply_to_bills(db::Connection& conn, const ApplyInput& input) {
  if (input.payment_id.has_value() == input.credit_id.has_value())
    return invalid("Choose the payment or credit note to apply.");
  const Settling from{input.payment_id.has_value(), input.payment_id ? *input.payment_id : *input.credit_id};
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    bool any = false;
    for (const auto& bill : input.bills) {
      if (bill.amount_cents == 0) continue;
      any = true;
      BEX_TRY(apply(c, input.date, from, Settled{true, bill.bill_id}, bill.amount_cents));
    }
    if (!any) return invalid("Enter how much to apply to at least one bill.");
    return {};
  });
}

Status remove(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto found, db::rows::lookup(
                             conn, "SELECT refund_id FROM ap_allocations WHERE id = ?1",
                             [](const db::Statement& row) { return db::rows::optional_int64(row, 0); }, id));
  if (!found) return invalid("That application wasn't found.");
  if (*found) return invalid("A refund can't be unmatched. Void the refund instead.");
  BEX_TRY(conn.execute("DELETE FROM ap_allocations WHERE id = ?1", id));
  return {};
}

}  // namespace payables::allocations
