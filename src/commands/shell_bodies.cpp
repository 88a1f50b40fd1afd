// Commands of the application shell itself.
#include "commands/bodies.hpp"
#include "modules/modules.hpp"

namespace commands {

Result<Json> close_company(Context& ctx, const Args&) {
  ctx.state.close();
  return Json(nullptr);
}

Result<Json> set_modules(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto keys, args.get<std::vector<std::string>>("modules"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto on, modules::set_enabled(conn, keys));
    return Json(on);
  });
}

}  // namespace commands
