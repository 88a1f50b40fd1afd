// Commands of the financial statements, the CSV export and the tax schedules.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "gifi/report.hpp"
#include "ledger/accounts.hpp"
#include "reports/csv_file.hpp"
#include "reports/general_ledger.hpp"
#include "reports/statements.hpp"
#include "reports/trial_balance.hpp"
#include "t2125/statement.hpp"

namespace commands {
namespace {

Result<Json> balance_sheet(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return answer(ctx, [&](db::Connection& conn) { return reports::balance_sheet(conn, as_of); });
}

Result<Json> profit_and_loss(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return reports::profit_and_loss(conn, from, to); });
}

Result<Json> trial_balance(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return answer(ctx, [&](db::Connection& conn) { return reports::trial_balance(conn, as_of); });
}

Result<Json> general_ledger(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  BEX_ASSIGN(auto account_id, args.get<std::optional<std::int64_t>>("accountId"));
  return answer(ctx, [&](db::Connection& conn) { return reports::general_ledger(conn, from, to, account_id); });
}

// Needs no open company and takes no lock.
Result<Json> save_csv(Context&, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto contents, args.get<std::string>("contents"));
  return to_answer(reports::save_csv(path, contents));
}

Result<Json> gifi_report(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return gifi::build(conn, from, to); });
}

Result<Json> t2125_report(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return t2125::build(conn, from, to); });
}

Result<Json> set_account_gifi(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto code, args.get<std::optional<std::string>>("gifiCode"));
  return answer(ctx, [&](db::Connection& conn) { return ledger::set_gifi_code(conn, id, code); });
}

Result<Json> set_account_t2125(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto line, args.get<std::optional<std::string>>("line"));
  return answer(ctx, [&](db::Connection& conn) { return t2125::set_line(conn, account_id, line); });
}

const Command listed[] = {
    {"balance_sheet", balance_sheet},
    {"general_ledger", general_ledger},
    {"gifi_report", gifi_report},
    {"profit_and_loss", profit_and_loss},
    {"save_csv", save_csv},
    {"set_account_gifi", set_account_gifi},
    {"set_account_t2125", set_account_t2125},
    {"t2125_report", t2125_report},
    {"trial_balance", trial_balance},
};

}  // namespace

std::span<const Command> report_commands() { return listed; }

}  // namespace commands
