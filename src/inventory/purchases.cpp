#include "inventory/purchases.hpp"

#include "db/connection.hpp"
#include "money.hpp"
#include "db/rows.hpp"

namespace inventory {
namespace {

namespace rows = db::rows;

Status check_period(db::Connection& conn, const std::string& from, const std::string& to) {
  for (const auto* date : {&from, &to}) {
    BEX_ASSIGN(bool ok, db::is_valid_date(conn, *date));
    if (!ok) return invalid("Enter valid dates (YYYY-MM-DD).");
  }
  if (from > to) return invalid("The start date must be on or before the end date.");
  return {};
}

}  // namespace

Result<PurchasesReport> purchases(db::Connection& conn, const std::string& from, const std::string& to) {
  BEX_TRY(check_period(conn, from, to));
  PurchasesReport report{from, to, {}, 0, 0};
  // SUM in SQLite fails with "integer overflow" rather than wrapping, so the sums are checked.
  BEX_ASSIGN(auto stmt, rows::bound(conn, R"(
    SELECT i.id, i.sku, i.name, i.category, v.id, v.name,
           SUM(CASE WHEN b.is_credit = 1 THEN -1 ELSE 1 END * COALESCE(l.quantity, 0)),
           SUM(CASE WHEN b.is_credit = 1 THEN -1 ELSE 1 END * l.amount_cents)
    FROM bill_lines l
    JOIN effective_bills b ON b.id = l.bill_id
    JOIN inventory_items i ON i.id = l.item_id
    JOIN vendors v ON v.id = b.vendor_id
    WHERE b.bill_date BETWEEN ?1 AND ?2
    GROUP BY i.id, v.id
    ORDER BY i.name COLLATE NOCASE, i.id, v.name COLLATE NOCASE)",
                                    from, to));
  money::Sum item_total;
  std::vector<std::pair<money::Sum, money::Sum>> sums;  // quantity and cost of each item
  for (;;) {
    BEX_ASSIGN(bool more, stmt.step());
    if (!more) break;
    BEX_ASSIGN(auto item_id, rows::int64(stmt, 0));
    if (report.items.empty() || report.items.back().item_id != item_id) {
      ItemPurchases item;
      item.item_id = item_id;
      BEX_ASSIGN(item.sku, rows::optional_text(stmt, 1));
      BEX_ASSIGN(item.name, rows::text(stmt, 2));
      BEX_ASSIGN(item.category, rows::optional_text(stmt, 3));
      report.items.push_back(std::move(item));
      sums.emplace_back();
    }
    VendorPurchases vendor;
    BEX_ASSIGN(vendor.vendor_id, rows::int64(stmt, 4));
    BEX_ASSIGN(vendor.vendor_name, rows::text(stmt, 5));
    BEX_ASSIGN(vendor.quantity, rows::int64(stmt, 6));
    BEX_ASSIGN(vendor.cost_cents, rows::int64(stmt, 7));
    BEX_TRY(sums.back().first.add(vendor.quantity));
    BEX_TRY(sums.back().second.add(vendor.cost_cents));
    BEX_TRY(item_total.add(vendor.cost_cents));
    report.items.back().vendors.push_back(std::move(vendor));
  }
  for (std::size_t i = 0; i < report.items.size(); ++i) {
    auto& item = report.items[i];
    item.quantity = sums[i].first.total();
    item.cost_cents = sums[i].second.total();
    if (item.quantity > 0) {
      BEX_ASSIGN(item.average_unit_cost_cents, money::mul_div_round(item.cost_cents, 100, item.quantity));
    }
  }
  report.item_total_cents = item_total.total();
  BEX_ASSIGN(report.not_itemized_cents,
             rows::aggregate(conn,
                             "SELECT COALESCE(SUM(CASE WHEN b.is_credit = 1 THEN -1 ELSE 1 END * l.amount_cents), 0) "
                             "FROM bill_lines l JOIN effective_bills b ON b.id = l.bill_id "
                             "JOIN accounts a ON a.id = l.account_id "
                             "WHERE l.item_id IS NULL AND a.type = 'cost_of_sales' AND b.bill_date BETWEEN ?1 AND ?2",
                             from, to));
  return report;
}

}  // namespace inventory
