// Commands of recurring journal entries.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "ledger/ledger_json.hpp"
#include "recurring/recurring.hpp"
#include "recurring/recurring_json.hpp"

namespace commands {
namespace {

Result<Json> list_recurring(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return recurring::list(conn); });
}

Result<Json> due_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::due(conn, today); });
}

Result<Json> get_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::get(conn, id); });
}

Result<Json> create_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::create(conn, input); });
}

Result<Json> update_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::update(conn, id, input); });
}

Result<Json> delete_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::remove(conn, id); });
}

Result<Json> post_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::post(conn, id, entry); });
}

Result<Json> post_recurring_as_is(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto ids, args.get<std::vector<std::int64_t>>("ids"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::post_as_is(conn, ids); });
}

Result<Json> skip_recurring(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::skip(conn, id); });
}

Result<Json> post_and_repeat(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  BEX_ASSIGN(auto input, args.get<recurring::RecurringInput>("input"));
  return answer(ctx, [&](db::Connection& conn) { return recurring::post_and_repeat(conn, entry, input); });
}

const Command listed[] = {
    {"create_recurring", create_recurring}, {"delete_recurring", delete_recurring},
    {"due_recurring", due_recurring},       {"get_recurring", get_recurring},
    {"list_recurring", list_recurring},     {"post_and_repeat", post_and_repeat},
    {"post_recurring", post_recurring},     {"post_recurring_as_is", post_recurring_as_is},
    {"skip_recurring", skip_recurring},     {"update_recurring", update_recurring},
};

}  // namespace

std::span<const Command> recurring_commands() { return listed; }

}  // namespace commands
