// Commands of bank and credit-card reconciliation.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "reconcile/reconcile.hpp"
#include "reconcile/reconcile_json.hpp"

namespace commands {
namespace {

// A change and the fresh detail it leaves, under one hold of the lock.
template <class Change>
Result<Json> change_then_detail(Context& ctx, std::int64_t id, Change&& change) {
  return answer(ctx, [&](db::Connection& conn) -> Result<reconcile::Detail> {
    BEX_TRY(change(conn));
    return reconcile::get(conn, id);
  });
}

Result<Json> reconcilable_accounts(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return reconcile::accounts(conn); });
}

Result<Json> reconciliation_history(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  return answer(ctx, [&](db::Connection& conn) { return reconcile::history(conn, account_id); });
}

Result<Json> start_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto statement, args.get<reconcile::StatementInput>("statement"));
  return answer(ctx, [&](db::Connection& conn) { return reconcile::start(conn, account_id, statement); });
}

Result<Json> get_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return reconcile::get(conn, id); });
}

Result<Json> update_reconciliation_statement(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto statement, args.get<reconcile::StatementInput>("statement"));
  return change_then_detail(ctx, id,
                            [&](db::Connection& conn) { return reconcile::update_statement(conn, id, statement); });
}

Result<Json> set_reconciliation_cleared(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto line_ids, args.get<std::vector<std::int64_t>>("lineIds"));
  BEX_ASSIGN(auto cleared, args.get<bool>("cleared"));
  return change_then_detail(ctx, id,
                            [&](db::Connection& conn) { return reconcile::set_cleared(conn, id, line_ids, cleared); });
}

Result<Json> add_reconciliation_adjustment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto input, args.get<reconcile::AdjustmentInput>("input"));
  return change_then_detail(ctx, id, [&](db::Connection& conn) -> Status {
    BEX_TRY(reconcile::add_adjustment(conn, id, input));
    return {};
  });
}

Result<Json> finish_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return change_then_detail(ctx, id, [&](db::Connection& conn) { return reconcile::finish(conn, id); });
}

Result<Json> undo_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return change_then_detail(ctx, id, [&](db::Connection& conn) { return reconcile::undo(conn, id); });
}

Result<Json> delete_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return reconcile::delete_draft(conn, id); });
}

const Command listed[] = {
    {"add_reconciliation_adjustment", add_reconciliation_adjustment},
    {"delete_reconciliation", delete_reconciliation},
    {"finish_reconciliation", finish_reconciliation},
    {"get_reconciliation", get_reconciliation},
    {"reconcilable_accounts", reconcilable_accounts},
    {"reconciliation_history", reconciliation_history},
    {"set_reconciliation_cleared", set_reconciliation_cleared},
    {"start_reconciliation", start_reconciliation},
    {"undo_reconciliation", undo_reconciliation},
    {"update_reconciliation_statement", update_reconciliation_statement},
};

}  // namespace

std::span<const Command> reconcile_commands() { return listed; }

}  // namespace commands
