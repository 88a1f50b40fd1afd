#include "commands/reconcile_bodies.hpp"

#include "reconcile/reconcile.hpp"
#include "reconcile/reconcile_json.hpp"

namespace commands {
namespace {

// A change and the fresh detail it leaves, under one hold of the lock.
template <class Change>
Result<Json> change_then_detail(Context& ctx, std::int64_t id, Change&& change) {
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(change(conn));
    BEX_ASSIGN(auto detail, reconcile::get(conn, id));
    return reconcile::to_json(detail);
  });
}

}  // namespace

Result<Json> reconcilable_accounts(Context& ctx, const Args&) {
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto accounts, reconcile::accounts(conn));
    Json out = Json::array();
    for (const auto& account : accounts) out.push_back(reconcile::to_json(account));
    return out;
  });
}

Result<Json> reconciliation_history(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto history, reconcile::history(conn, account_id));
    Json out = Json::array();
    for (const auto& r : history) out.push_back(reconcile::to_json(r));
    return out;
  });
}

Result<Json> start_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto statement, args.get<reconcile::StatementInput>("statement"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, reconcile::start(conn, account_id, statement));
    return Json(id);
  });
}

Result<Json> get_reconciliation(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto detail, reconcile::get(conn, id));
    return reconcile::to_json(detail);
  });
}

Result<Json> update_reconciliation_statement(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto statement, args.get<reconcile::StatementInput>("statement"));
  return change_then_detail(ctx, id, [&](db::Connection& conn) { return reconcile::update_statement(conn, id, statement); });
}

Result<Json> set_reconciliation_cleared(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto line_ids, args.get<std::vector<std::int64_t>>("lineIds"));
  BEX_ASSIGN(auto cleared, args.get<bool>("cleared"));
  return change_then_detail(ctx, id, [&](db::Connection& conn) { return reconcile::set_cleared(conn, id, line_ids, cleared); });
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
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(reconcile::delete_draft(conn, id));
    return Json(nullptr);
  });
}

}  // namespace commands
