#include "commands/report_bodies.hpp"

#include "gifi/report.hpp"
#include "reports/csv_file.hpp"
#include "reports/general_ledger.hpp"
#include "reports/statements.hpp"
#include "reports/trial_balance.hpp"
#include "t2125/statement.hpp"

namespace commands {
namespace {

// Runs a report on the open company and answers its JSON.
template <class F>
Result<Json> report_json(Context& ctx, F&& build) {
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto report, build(conn));
    return to_json(report);
  });
}

}  // namespace

Result<Json> balance_sheet(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return report_json(ctx, [&](db::Connection& conn) { return reports::balance_sheet(conn, as_of); });
}

Result<Json> profit_and_loss(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return report_json(ctx, [&](db::Connection& conn) { return reports::profit_and_loss(conn, from, to); });
}

Result<Json> trial_balance(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto as_of, args.get<std::string>("asOf"));
  return report_json(ctx, [&](db::Connection& conn) { return reports::trial_balance(conn, as_of); });
}

Result<Json> general_ledger(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  BEX_ASSIGN(auto account_id, args.get<std::optional<std::int64_t>>("accountId"));
  return report_json(ctx, [&](db::Connection& conn) { return reports::general_ledger(conn, from, to, account_id); });
}

// Needs no open company and takes no lock.
Result<Json> save_csv(Context&, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto contents, args.get<std::string>("contents"));
  BEX_TRY(reports::save_csv(path, contents));
  return Json(nullptr);
}

Result<Json> gifi_report(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return report_json(ctx, [&](db::Connection& conn) { return gifi::build(conn, from, to); });
}

Result<Json> t2125_report(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return report_json(ctx, [&](db::Connection& conn) { return t2125::build(conn, from, to); });
}

Result<Json> set_account_t2125(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto account_id, args.get<std::int64_t>("accountId"));
  BEX_ASSIGN(auto line, args.get<std::optional<std::string>>("line"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(t2125::set_line(conn, account_id, line));
    return Json(nullptr);
  });
}

}  // namespace commands
