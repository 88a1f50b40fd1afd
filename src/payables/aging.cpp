#include "payables/aging.hpp"

#include "db/connection.hpp"
#include "payables/allocations.hpp"

namespace payables::aging {

Result<AgingReport> build(db::Connection& conn, std::string_view as_of) {
  BEX_TRY(db::require_date(conn, as_of));
  BEX_ASSIGN(auto open, allocations::open_items(conn, as_of, std::nullopt));
  std::vector<::reports::aging::OpenItem> items;
  items.reserve(open.size());
  for (auto& i : open)
    items.push_back({i.vendor_id, std::move(i.vendor_name), std::move(i.kind), i.id, std::move(i.number),
                     std::move(i.date), std::move(i.due_date), i.open_cents});
  BEX_ASSIGN(auto report, ::reports::aging::build(conn, as_of, items));
  // Credits less debits, so that what is owed to vendors is positive.
  BEX_ASSIGN(report.ledger_balance_cents, ::reports::aging::ledger_balance(conn, "2000", as_of, -1));
  return AgingReport{std::move(report)};
}

}  // namespace payables::aging
