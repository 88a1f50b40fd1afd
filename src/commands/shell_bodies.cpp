// Commands of the application shell itself.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "modules/modules.hpp"

namespace commands {
namespace {

Result<Json> close_company(Context& ctx, const Args&) {
  ctx.state.close();
  return Json(nullptr);
}

Result<Json> set_modules(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto keys, args.get<std::vector<std::string>>("modules"));
  return answer(ctx, [&](db::Connection& conn) { return modules::set_enabled(conn, keys); });
}

const Command listed[] = {
    {"close_company", close_company},
    {"set_modules", set_modules},
};

}  // namespace

std::span<const Command> shell_commands() { return listed; }

}  // namespace commands
