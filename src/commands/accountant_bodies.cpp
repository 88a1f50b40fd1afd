// Commands of the work with an accountant: the package, opening it, and the profile.
#include "commands/accountant_bodies.hpp"

#include "accountant/package.hpp"
#include "accountant/package_open.hpp"
#include "commands/answer.hpp"
#include "commands/bodies.hpp"

namespace commands {

Result<accountant::Sender> accountant_profile(const AppPaths& paths) {
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  return accountant::load_profile(data_dir);
}

namespace {

Result<Json> make_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  return answer(ctx, [&](db::Connection& conn) { return accountant::make_package(conn, std::filesystem::path(path)); });
}

// Works on other files only: no open company needed, no lock held.
Result<Json> inspect_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  return to_answer(accountant::inspect_package(folder, std::filesystem::path(path)));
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
  return to_answer(accountant::open_package(folder, std::filesystem::path(path)));
}

Result<Json> accountant_profile(Context& ctx, const Args&) {
  return to_answer(commands::accountant_profile(ctx.paths));
}

Result<Json> set_accountant_profile(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto profile, args.get<accountant::Sender>("profile"));
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  return to_answer(accountant::save_profile(data_dir, profile));
}

const Command listed[] = {
    {"accountant_profile", accountant_profile},           {"inspect_accountant_package", inspect_accountant_package},
    {"make_accountant_package", make_accountant_package}, {"open_accountant_package", open_accountant_package},
    {"set_accountant_profile", set_accountant_profile},
};

}  // namespace

std::span<const Command> accountant_commands() { return listed; }

}  // namespace commands
