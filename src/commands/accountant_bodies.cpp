#include "commands/accountant_bodies.hpp"

#include "accountant/package.hpp"
#include "accountant/package_open.hpp"

namespace commands {

Result<accountant::Sender> accountant_profile(const AppPaths& paths) {
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  return accountant::load_profile(data_dir);
}

Result<Json> make_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_TRY(accountant::make_package(conn, std::filesystem::path(path)));
    return Json(nullptr);
  });
}

Result<Json> inspect_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto info, accountant::inspect_package(folder, std::filesystem::path(path)));
  return accountant::to_json(info);
}

Result<Json> open_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto info, accountant::inspect_package(folder, std::filesystem::path(path)));
  // The copy about to be replaced may have no connection open on it.
  ctx.state.with_slot([&](std::optional<OpenCompany>& slot) {
    if (slot && slot->file == info.file) slot.reset();
    return 0;
  });
  BEX_ASSIGN(auto opened, accountant::open_package(folder, std::filesystem::path(path)));
  return companies::to_json(opened);
}

Result<Json> accountant_profile(Context& ctx, const Args&) {
  BEX_ASSIGN(auto profile, accountant_profile(ctx.paths));
  return accountant::to_json(profile);
}

Result<Json> set_accountant_profile(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto profile, args.get<accountant::Sender>("profile"));
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  BEX_TRY(accountant::save_profile(data_dir, profile));
  return Json(nullptr);
}

}  // namespace commands
