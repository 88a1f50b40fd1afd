// Commands of payables: vendors, bills and credit notes, the supplier's invoice file, opening
// payables, payments and refunds, their applications, the aging and the owner's account. Each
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

Result<Json> create_opening_payables(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto entries, args.get<std::vector<payables::bills::OpeningBalance>>("entries"));
  return answer(ctx, [&](db::Connection& conn) { return payables::bills::create_opening(conn, account_id, entries); });
}

Result<Json> create_bill_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto payment, args.get<payables::payments::PaymentInput>("payment"));
  return answer(ctx, [&](db::Connection& conn) { return payables::payments::create(conn, payment); });
}

Result<Json> get_bill_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payables::payments::get(conn, id); });
}

Result<Json> list_bill_payments(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor_id, args.get<std::optional<std::int64_t>>("vendorId"));
  return answer(ctx, [&](db::Connection& conn) { return payables::payments::list(conn, vendor_id); });
}

// As with bills, the answer is read under the same hold of the lock as the void.
Result<Json> void_bill_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) -> Result<payables::payments::PaymentDetail> {
    BEX_TRY(payables::payments::void_payment(conn, id));
    return payables::payments::get(conn, id);
  });
}

Result<Json> next_cheque_number(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  return answer(ctx, [&](db::Connection& conn) { return payables::payments::next_cheque_number(conn, account_id); });
}

Result<Json> vendor_open_items(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto vendor_id, args.get<std::int64_t>("vendorId"));
  return answer(ctx, [&](db::Connection& conn) {
    return payables::allocations::open_items(conn, payables::allocations::no_date_limit, vendor_id);
  });
}

Result<Json> apply_vendor_credit(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<payables::allocations::ApplyInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return payables::allocations::apply_to_bills(conn, input); });
}

Result<Json> remove_ap_allocation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payables::allocations::remove(conn, id); });
}

Result<Json> owner_account(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return payables::owner::account(conn); });
}

Result<Json> reimburse_owner(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<payables::owner::ReimbursementInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return payables::owner::reimburse(conn, input); });
}

Result<Json> payables_aging(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return answer(ctx, [&](db::Connection& conn) { return payables::aging::build(conn, as_of); });
}

constexpr auto purchases = ModuleNeed::purchases;

const Command listed[] = {
    {"apply_vendor_credit", apply_vendor_credit, purchases},
    {"create_bill_payment", create_bill_payment, purchases},
    {"create_opening_payables", create_opening_payables, purchases},
    {"delete_bill", delete_bill, purchases},
    {"get_bill", get_bill, purchases},
    {"get_bill_attachment", get_bill_attachment, purchases},
    {"get_bill_payment", get_bill_payment, purchases},
    {"get_vendor", get_vendor, purchases},
    {"list_bill_payments", list_bill_payments, purchases},
    {"list_bills", list_bills, purchases},
    {"list_vendors", list_vendors, purchases},
    {"next_cheque_number", next_cheque_number, purchases},
    {"owner_account", owner_account, purchases},
    {"payables_aging", payables_aging, purchases},
    {"reimburse_owner", reimburse_owner, purchases},
    {"remove_ap_allocation", remove_ap_allocation, purchases},
    {"save_bill", save_bill, purchases},
    {"save_vendor", save_vendor, purchases},
    {"vendor_open_items", vendor_open_items, purchases},
    {"void_bill", void_bill, purchases},
    {"void_bill_payment", void_bill_payment, purchases},
};

}  // namespace

std::span<const Command> payables_commands() { return listed; }

}  // namespace commands
