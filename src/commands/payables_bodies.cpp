// Commands of payables: vendors, bills and credit notes, and the supplier's invoice file. Each
// needs the purchases module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "payables/payables_json.hpp"

namespace commands {
namespace {

Result<Json> save_vendor(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor, args.get<payables::vendors::Vendor>("vendor"));
  return answer(ctx, [&](db::Connection& conn) { return payables::vendors::save(conn, vendor); });
}

Result<Json> get_vendor(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payables::vendors::get(conn, id); });
}

Result<Json> list_vendors(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return answer(ctx, [&](db::Connection& conn) { return payables::vendors::list(conn, today); });
}

Result<Json> save_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto bill, args.get<payables::bills::BillInput>("bill"));
  BEX_ASSIGN(auto post, args.get<bool>("post"));
  return answer(ctx, [&](db::Connection& conn) { return payables::bills::save(conn, bill, post); });
}

Result<Json> get_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payables::bills::get(conn, id); });
}

Result<Json> list_bills(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor_id, args.get<std::optional<std::int64_t>>("vendorId"));
  return answer(ctx, [&](db::Connection& conn) { return payables::bills::list(conn, vendor_id); });
}

// The void and the read-back share one hold of the lock, so the answer is the voided bill.
Result<Json> void_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) -> Result<payables::bills::BillDetail> {
    BEX_TRY(payables::bills::void_bill(conn, id));
    return payables::bills::get(conn, id);
  });
}

// One statement: the cascades take the lines and the stored file with the draft.
Result<Json> delete_bill(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) -> Result<void> {
    BEX_ASSIGN(int deleted, conn.execute("DELETE FROM bills WHERE id = ?1 AND status = 'draft'", id));
    if (deleted == 0) return invalid("Only a draft can be deleted. Void a posted bill instead.");
    return {};
  });
}

Result<Json> get_bill_attachment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto bill_id, args.get<std::int64_t>("billId"));
  return answer(ctx, [&](db::Connection& conn) { return payables::attachments::get(conn, bill_id); });
}

constexpr auto purchases = ModuleNeed::purchases;

const Command listed[] = {
    {"delete_bill", delete_bill, purchases},
    {"get_bill", get_bill, purchases},
    {"get_bill_attachment", get_bill_attachment, purchases},
    {"get_vendor", get_vendor, purchases},
    {"list_bills", list_bills, purchases},
    {"list_vendors", list_vendors, purchases},
    {"save_bill", save_bill, purchases},
    {"save_vendor", save_vendor, purchases},
    {"void_bill", void_bill, purchases},
};

}  // namespace

std::span<const Command> payables_commands() { return listed; }

}  // namespace commands
