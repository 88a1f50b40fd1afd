#include "commands/payables_bodies.hpp"

#include "commands/module_helpers.hpp"
#include "payables/payables_json.hpp"

namespace commands {

using payables::json_list;

Result<Json> save_vendor(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor, args.get<payables::vendors::Vendor>("vendor"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, payables::vendors::save(conn, vendor));
    return Json(id);
  });
}

Result<Json> get_vendor(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto vendor, payables::vendors::get(conn, id));
    return to_json(vendor);
  });
}

Result<Json> list_vendors(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto vendors, payables::vendors::list(conn, today));
    return json_list(vendors);
  });
}

Result<Json> save_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto bill, args.get<payables::bills::BillInput>("bill"));
  BEX_ASSIGN(auto post, args.get<bool>("post"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, payables::bills::save(conn, bill, post));
    return Json(id);
  });
}

Result<Json> get_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto detail, payables::bills::get(conn, id));
    return to_json(detail);
  });
}

Result<Json> list_bills(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor_id, args.get<std::optional<std::int64_t>>("vendorId"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto bills, payables::bills::list(conn, vendor_id));
    return json_list(bills);
  });
}

// The void and the read-back share one hold of the lock, so the answer is the voided bill.
Result<Json> void_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(payables::bills::void_bill(conn, id));
    BEX_ASSIGN(auto detail, payables::bills::get(conn, id));
    return to_json(detail);
  });
}

// One statement: the cascades take the lines and the stored file with the draft.
Result<Json> delete_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(int deleted, conn.execute("DELETE FROM bills WHERE id = ?1 AND status = 'draft'", id));
    if (deleted == 0) return invalid("Only a draft can be deleted. Void a posted bill instead.");
    return Json(nullptr);
  });
}

Result<Json> get_bill_attachment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto bill_id, args.get<std::int64_t>("billId"));
  return with_purchases(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto attachment, payables::attachments::get(conn, bill_id));
    return attachment ? to_json(*attachment) : Json(nullptr);
  });
}

}  // namespace commands
