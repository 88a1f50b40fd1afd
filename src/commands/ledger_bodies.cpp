#include "commands/ledger_bodies.hpp"

#include "ledger/ledger_json.hpp"
#include "ledger/accounts.hpp"
#include "ledger/manual_entries.hpp"
#include "tax/tax_codes.hpp"

namespace commands {
namespace {

template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

Result<Json> post_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, ledger::post_journal_entry(conn, entry, "manual"));
    return Json(id);
  });
}

Result<Json> update_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  BEX_ASSIGN(auto entry, args.get<ledger::NewJournalEntry>("entry"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(ledger::update_journal_entry(conn, id, entry));
    return Json(nullptr);
  });
}

Result<Json> get_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entry, ledger::get_journal_entry(conn, id));
    return to_json(entry);
  });
}

Result<Json> list_journal_entries(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto entries, ledger::list_journal_entries(conn, from, to));
    return json_list(entries);
  });
}

Result<Json> void_journal_entry(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto reversal, ledger::void_journal_entry(conn, id));
    return Json(reversal);
  });
}

Result<Json> list_accounts(Context& ctx, const Args&) {
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto accounts, ledger::list_accounts(conn));
    return json_list(accounts);
  });
}

Result<Json> create_account(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account, args.get<ledger::NewAccount>("account"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, ledger::create_account(conn, account));
    return Json(id);
  });
}

Result<Json> set_account_active(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto active, args.get<bool>("active"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(ledger::set_account_active(conn, id, active));
    return Json(nullptr);
  });
}

Result<Json> set_account_gifi(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto code, args.get<std::optional<std::string>>("gifiCode"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(ledger::set_gifi_code(conn, id, code));
    return Json(nullptr);
  });
}

Result<Json> list_tax_codes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::string>("date"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto codes, tax::list_codes(conn, date));
    return json_list(codes);
  });
}

}  // namespace commands
