#include "commands/payroll_bodies.hpp"

#include "commands/module_helpers.hpp"
#include "payroll/employees.hpp"
#include "payroll/employees_json.hpp"

namespace commands {

Result<Json> save_employee(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto employee, args.get<payroll::Employee>("employee"));
  return with_payroll(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto id, payroll::employees::save(conn, std::move(employee)));
    return Json(id);
  });
}

Result<Json> get_employee(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return with_payroll(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto employee, payroll::employees::get(conn, id));
    return payroll::to_json(employee);
  });
}

Result<Json> list_employees(Context& ctx, const Args&) {
  return with_payroll(ctx.state, [&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto employees, payroll::employees::list(conn));
    Json out = Json::array();
    for (const auto& employee : employees) out.push_back(payroll::to_json(employee));
    return out;
  });
}

}  // namespace commands
