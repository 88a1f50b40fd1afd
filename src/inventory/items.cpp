#include "inventory/items.hpp"

#include "money.hpp"
#include "db/rows.hpp"
#include "payables/vendors.hpp"
#include "text/unicode.hpp"

namespace inventory {

namespace rows = db::rows;

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto out = text::trim_white_space(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

Result<std::int64_t> save_item(db::Connection& conn, const Item& input) {
  const std::string name = text::trim_white_space(input.name);
  if (name.empty()) return invalid("Enter the item's name.");
  const auto sku = trimmed(input.sku);
  if (sku) {
    BEX_ASSIGN(auto other, rows::lookup(
                               conn, "SELECT name FROM inventory_items WHERE sku = ?1 COLLATE NOCASE AND id IS NOT ?2",
                               [](const db::Statement& row) { return rows::text(row, 0); }, *sku, input.id));
    if (other) return invalid("Code " + *sku + " is already used by " + *other + ".");
  }
  if (input.account_id) BEX_TRY(payables::vendors::check_line_account(conn, *input.account_id));
  const auto category = trimmed(input.category);
  if (input.id) {
    BEX_ASSIGN(int changed, conn.execute("UPDATE inventory_items SET sku = ?1, name = ?2, category = ?3, "
                                         "account_id = ?4, is_active = ?5 WHERE id = ?6",
                                         sku, name, category, input.account_id, input.is_active, *input.id));
    if (changed == 0) return invalid("Item not found.");
    return *input.id;
  }
  BEX_TRY(
      conn.execute("INSERT INTO inventory_items (sku, name, category, account_id, is_active) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   sku, name, category, input.account_id, input.is_active));
  return conn.last_insert_rowid();
}

Result<std::vector<ItemSummary>> list_items(db::Connection& conn) {
  // A purchase line: a positive quantity on a posted, unvoided bill that isn't a credit note.
  BEX_ASSIGN(auto stmt, rows::bound(conn, R"(
    SELECT i.id, i.sku, i.name, i.category, i.account_id, i.is_active, p.amount_cents, p.quantity, p.bill_date
    FROM inventory_items i
    LEFT JOIN (
      SELECT l.item_id, l.amount_cents, l.quantity, b.bill_date,
             ROW_NUMBER() OVER (PARTITION BY l.item_id ORDER BY b.bill_date DESC, l.id DESC) AS latest
      FROM bill_lines l JOIN effective_bills b ON b.id = l.bill_id
      WHERE l.item_id IS NOT NULL AND l.quantity > 0 AND b.is_credit = 0
    ) p ON p.item_id = i.id AND p.latest = 1
    ORDER BY i.is_active DESC, i.name COLLATE NOCASE)"));
  return rows::read_all<ItemSummary>(stmt, [](const db::Statement& row) -> Result<ItemSummary> {
    ItemSummary s;
    BEX_ASSIGN(s.item.id, rows::optional_int64(row, 0));
    BEX_ASSIGN(s.item.sku, rows::optional_text(row, 1));
    BEX_ASSIGN(s.item.name, rows::text(row, 2));
    BEX_ASSIGN(s.item.category, rows::optional_text(row, 3));
    BEX_ASSIGN(s.item.account_id, rows::optional_int64(row, 4));
    BEX_ASSIGN(s.item.is_active, rows::boolean(row, 5));
    BEX_ASSIGN(auto quantity, rows::optional_int64(row, 7));
    if (quantity) {
      BEX_ASSIGN(auto amount, rows::int64(row, 6));
      BEX_ASSIGN(s.last_unit_cost_cents, money::mul_div_round(amount, 100, *quantity));
      BEX_ASSIGN(s.last_purchased, rows::optional_text(row, 8));
    }
    return s;
  });
}

}  // namespace inventory
