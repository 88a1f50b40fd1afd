// Commands of payroll: employees. Each needs the payroll module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "payroll/employees.hpp"
#include "payroll/employees_json.hpp"

namespace commands {
namespace {

Result<Json> save_employee(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto employee, args.get<payroll::Employee>("employee"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::employees::save(conn, std::move(employee)); });
}

Result<Json> get_employee(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::employees::get(conn, id); });
}

Result<Json> list_employees(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return payroll::employees::list(conn); });
}

constexpr auto payroll_module = ModuleNeed::payroll;

const Command listed[] = {
    {"get_employee", get_employee, payroll_module},
    {"list_employees", list_employees, payroll_module},
    {"save_employee", save_employee, payroll_module},
};

}  // namespace

std::span<const Command> payroll_commands() { return listed; }

}  // namespace commands
