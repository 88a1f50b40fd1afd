// Commands of the payroll records: monthly remittances, payroll openings, the T4 return and
// Records of Employment. Each needs the payroll module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "payroll/records_json.hpp"
#include "payroll/remittances.hpp"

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

constexpr auto payroll_module = ModuleNeed::payroll;

const Command listed[] = {
    {"payroll_remittances", payroll_remittances, payroll_module},
    {"record_payroll_remittance", record_payroll_remittance, payroll_module},
};

}  // namespace

std::span<const Command> payroll_records_commands() { return listed; }

}  // namespace commands
