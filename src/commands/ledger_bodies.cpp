// Commands of the general ledger: journal entries, chart of accounts, tax codes, the lock date.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/ledger_json.hpp"
#include "ledger/lock_date.hpp"
#include "ledger/manual_entries.hpp"
#include "tax/tax_codes.hpp"

namespace commands {
namespace {

Result<Json> post_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::post_journal_entry(conn, entry, source::manual); });
}

Result<Json> update_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::update_journal_entry(conn, id, entry); });
}

Result<Json> get_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::get_journal_entry(conn, id); });
}

Result<Json> list_journal_entries(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::list_journal_entries(conn, from, to); });
}

Result<Json> void_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::void_journal_entry(conn, id); });
}

Result<Json> list_accounts(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return ledger::list_accounts(conn); });
}

Result<Json> create_account(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account, args.get<ledger::NewAccount>("account"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::create_account(conn, account); });
}

Result<Json> set_account_active(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto active, args.get<bool>("active"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::set_account_active(conn, id, active); });
}

Result<Json> list_tax_codes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::string>("date"));
  return answer(ctx, [&](db::Connection& conn) { return tax::list_codes(conn, date); });
}

Result<Json> set_locked_through(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::optional<std::string>>("date"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::set_locked_through(conn, date); });
}

const Command listed[] = {
    {"create_account", create_account},
    {"get_journal_entry", get_journal_entry},
    {"list_accounts", list_accounts},
    {"list_journal_entries", list_journal_entries},
    {"list_tax_codes", list_tax_codes},
    {"post_journal_entry", post_journal_entry},
    {"set_account_active", set_account_active},
    {"set_locked_through", set_locked_through},
    {"update_journal_entry", update_journal_entry},
    {"void_journal_entry", void_journal_entry},
};

}  // namespace

std::span<const Command> ledger_commands() { return listed; }

}  // namespace commands
