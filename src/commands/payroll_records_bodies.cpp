// Commands of the payroll records: monthly remittances, payroll openings, the T4 return and
// Records of Employment. Each needs the payroll module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "payroll/opening.hpp"
#include "payroll/records_json.hpp"
#include "payroll/remittances.hpp"
#include "payroll/roe.hpp"
#include "payroll/t4.hpp"

namespace commands {
namespace {

Result<Json> payroll_remittances(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto year, args.get<std::int32_t>("year"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::remittances(conn, year); });
}

Result<Json> record_payroll_remittance(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto month, args.get<std::string>("month"));
  BEX_ASSIGN(auto paid_date, args.get<std::string>("paidDate"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::record_remittance(conn, month, paid_date); });
}

Result<Json> payroll_openings(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto year, args.get<std::int32_t>("year"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::opening::list(conn, year); });
}

// The opening and the vacation owed are saved together or not at all; the opening is checked
// first, so a locked one leaves the vacation owed as it was.
Result<Json> save_payroll_opening(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto opening, args.get<payroll::opening::OpeningYtd>("opening"));
  BEX_ASSIGN(auto vacation_owed, args.get<std::int64_t>("vacationOwedCents"));
  return answer(ctx, [&](db::Connection& conn) {
    return db::in_transaction(conn, [&](db::Connection& c) -> Status {
      BEX_TRY(payroll::opening::save(c, opening));
      return payroll::opening::set_vacation_owed(c, opening.employee_id, vacation_owed);
    });
  });
}

Result<Json> t4_return(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto year, args.get<std::int32_t>("year"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::t4::build(conn, year); });
}

Result<Json> list_roes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto employee_id, args.get<std::int64_t>("employeeId"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::roe::list(conn, employee_id); });
}

Result<Json> roe_defaults(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto employee_id, args.get<std::int64_t>("employeeId"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::roe::defaults(conn, employee_id); });
}

Result<Json> save_roe(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto roe, args.get<payroll::roe::Roe>("roe"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::roe::save(conn, roe); });
}

Result<Json> delete_roe(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::roe::remove(conn, id); });
}

Result<Json> roe_worksheet(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::roe::worksheet(conn, id); });
}

constexpr auto payroll_module = ModuleNeed::payroll;

const Command listed[] = {
    {"delete_roe", delete_roe, payroll_module},
    {"list_roes", list_roes, payroll_module},
    {"payroll_openings", payroll_openings, payroll_module},
    {"payroll_remittances", payroll_remittances, payroll_module},
    {"record_payroll_remittance", record_payroll_remittance, payroll_module},
    {"roe_defaults", roe_defaults, payroll_module},
    {"roe_worksheet", roe_worksheet, payroll_module},
    {"save_payroll_opening", save_payroll_opening, payroll_module},
    {"save_roe", save_roe, payroll_module},
    {"t4_return", t4_return, payroll_module},
};

}  // namespace

std::span<const Command> payroll_records_commands() { return listed; }

}  // namespace commands
