#include "commands/recurring_bodies.hpp"

#include "ledger/ledger_json.hpp"
#include "recurring/recurring.hpp"
#include "recurring/recurring_json.hpp"

namespace commands {
namespace {

Json to_json(const std::vector<recurring::Recurring>& entries) {
  Json out = Json::array();
  for (const auto& entry : entries) out.push_back(recurring::to_json(entry));
  return out;
}

}  // namespace

Result<Json> list_recurring(Context& ctx, const Args&) {
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entries, recurring::list(conn));
    return to_json(entries);
  });
}

Result<Json> due_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entries, recurring::due(conn, today));
    return to_json(entries);
  });
}

Result<Json> get_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entry, recurring::get(conn, id));
    return recurring::to_json(entry);
  });
}

Result<Json> create_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, recurring::create(conn, input));
    return Json(id);
  });
}

Result<Json> update_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(recurring::update(conn, id, input));
    return Json(nullptr);
  });
}

Result<Json> delete_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(recurring::remove(conn, id));
    return Json(nullptr);
  });
}

Result<Json> post_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entry_id, recurring::post(conn, id, entry));
    return Json(entry_id);
  });
}

Result<Json> post_recurring_as_is(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto ids, args.get<std::vector<std::int64_t>>("ids"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto count, recurring::post_as_is(conn, ids));
    return Json(count);
  });
}

Result<Json> skip_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(recurring::skip(conn, id));
    return Json(nullptr);
  });
}

Result<Json> post_and_repeat(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entry_id, recurring::post_and_repeat(conn, entry, input));
    return Json(entry_id);
  });
}

}  // namespace commands
