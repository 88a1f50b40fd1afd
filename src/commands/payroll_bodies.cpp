// Commands of payroll: employees and pay runs. Each needs the payroll module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "payroll/employees.hpp"
#include "payroll/employees_json.hpp"
#include "payroll/held.hpp"
#include "payroll/runs.hpp"
#include "payroll/runs_json.hpp"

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

// Runs a change of a pay run and reads the detail of run_id in the same transaction, so the
// change and its answer are kept or undone together: a failed read never follows kept work.
template <class Change>
Result<Json> change_then_detail(Context& ctx, std::int64_t run_id, Change&& change) {
  return answer(ctx, [&](db::Connection& conn) {
    return db::in_transaction(conn, [&](db::Connection& c) -> Result<payroll::runs::PayRunDetail> {
      BEX_TRY(change(c));
      return payroll::runs::get(c, run_id);
    });
  });
}

Result<Json> create_pay_run(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run, args.get<payroll::runs::NewPayRun>("run"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::create(conn, run); });
}

Result<Json> add_pay_run_employee(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run_id, args.get<std::int64_t>("runId"));
  BEX_ASSIGN(auto employee_id, args.get<std::int64_t>("employeeId"));
  return change_then_detail(ctx, run_id,
                            [&](db::Connection& c) { return payroll::runs::add_employee_in(c, run_id, employee_id); });
}

Result<Json> remove_pay_stub(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run_id, args.get<std::int64_t>("runId"));
  BEX_ASSIGN(auto stub_id, args.get<std::int64_t>("stubId"));
  return change_then_detail(ctx, run_id, [&](db::Connection& c) { return payroll::runs::remove_stub_in(c, stub_id); });
}

Result<Json> set_pay_stub_lines(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run_id, args.get<std::int64_t>("runId"));
  BEX_ASSIGN(auto stub_id, args.get<std::int64_t>("stubId"));
  BEX_ASSIGN(auto lines, args.get<std::vector<payroll::runs::StubLine>>("lines"));
  return change_then_detail(ctx, run_id,
                            [&](db::Connection& c) { return payroll::runs::set_stub_lines_in(c, stub_id, lines); });
}

Result<Json> set_pay_stub_extra_tax(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run_id, args.get<std::int64_t>("runId"));
  BEX_ASSIGN(auto stub_id, args.get<std::int64_t>("stubId"));
  BEX_ASSIGN(auto extra_tax, args.get<std::int64_t>("extraTaxCents"));
  return change_then_detail(
      ctx, run_id, [&](db::Connection& c) { return payroll::runs::set_stub_extra_tax_in(c, stub_id, extra_tax); });
}

Result<Json> delete_pay_run(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::delete_run(conn, id); });
}

Result<Json> list_pay_runs(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::list(conn); });
}

Result<Json> get_pay_run(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return payroll::runs::get(conn, id); });
}

Result<Json> post_pay_run(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return change_then_detail(ctx, id, [&](db::Connection& c) -> Status {
    BEX_TRY(payroll::runs::post_in(c, id));
    return {};
  });
}

Result<Json> void_pay_run(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return change_then_detail(ctx, id, [&](db::Connection& c) { return payroll::runs::void_in(c, id); });
}

Result<Json> set_pay_stub_held(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto run_id, args.get<std::int64_t>("runId"));
  BEX_ASSIGN(auto stub_id, args.get<std::int64_t>("stubId"));
  BEX_ASSIGN(auto held, args.get<std::int64_t>("heldCents"));
  BEX_ASSIGN(auto note, args.get<std::string>("note"));
  BEX_ASSIGN(auto until, args.get<std::optional<std::string>>("until"));
  BEX_ASSIGN(auto returned, args.get<std::int64_t>("returnedCents"));
  return change_then_detail(ctx, run_id, [&](db::Connection& c) {
    return payroll::held::set_stub_in(c, stub_id, held, note, until, returned);
  });
}

// As change_then_detail, answering with the held-pay accounts.
template <class Change>
Result<Json> change_then_accounts(Context& ctx, Change&& change) {
  return answer(ctx, [&](db::Connection& conn) {
    return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::vector<payroll::held::HeldAccount>> {
      BEX_TRY(change(c));
      return payroll::held::accounts(c);
    });
  });
}

Result<Json> held_pay_accounts(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return payroll::held::accounts(conn); });
}

Result<Json> give_back_held_pay(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto employee_id, args.get<std::int64_t>("employeeId"));
  BEX_ASSIGN(auto paid_date, args.get<std::string>("paidDate"));
  BEX_ASSIGN(auto amount, args.get<std::int64_t>("amountCents"));
  BEX_ASSIGN(auto memo, args.get<std::string>("memo"));
  return change_then_accounts(ctx, [&](db::Connection& c) -> Status {
    BEX_TRY(payroll::held::pay_in(c, employee_id, paid_date, amount, memo));
    return {};
  });
}

Result<Json> void_held_pay_payment(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return change_then_accounts(ctx, [&](db::Connection& c) { return payroll::held::void_payment_in(c, id); });
}

constexpr auto payroll_module = ModuleNeed::payroll;
constexpr auto held_pay_module = ModuleNeed::held_pay;

const Command listed[] = {
    {"add_pay_run_employee", add_pay_run_employee, payroll_module},
    {"create_pay_run", create_pay_run, payroll_module},
    {"delete_pay_run", delete_pay_run, payroll_module},
    {"get_employee", get_employee, payroll_module},
    {"get_pay_run", get_pay_run, payroll_module},
    {"give_back_held_pay", give_back_held_pay, held_pay_module},
    {"held_pay_accounts", held_pay_accounts, held_pay_module},
    {"list_employees", list_employees, payroll_module},
    {"list_pay_runs", list_pay_runs, payroll_module},
    {"post_pay_run", post_pay_run, payroll_module},
    {"remove_pay_stub", remove_pay_stub, payroll_module},
    {"save_employee", save_employee, payroll_module},
    {"set_pay_stub_extra_tax", set_pay_stub_extra_tax, payroll_module},
    {"set_pay_stub_held", set_pay_stub_held, held_pay_module},
    {"set_pay_stub_lines", set_pay_stub_lines, payroll_module},
    {"void_held_pay_payment", void_held_pay_payment, held_pay_module},
    {"void_pay_run", void_pay_run, payroll_module},
};

}  // namespace

std::span<const Command> payroll_commands() { return listed; }

}  // namespace commands
