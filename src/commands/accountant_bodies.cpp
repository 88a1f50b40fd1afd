// Commands of the work with an accountant: the package, opening it, the profile, and the
// changes file going out of a copy and coming into the client's books.
#include "commands/accountant_bodies.hpp"

#include "accountant/changes/bring_in.hpp"
#include "accountant/changes/own_changes.hpp"
#include "accountant/package.hpp"
#include "accountant/package_open.hpp"
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "files/paths.hpp"

namespace commands {

Result<accountant::Sender> accountant_profile(const AppPaths& paths) {
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  return accountant::load_profile(data_dir);
}

namespace {

// The file a command names in its "path" argument.
Result<std::filesystem::path> path_argument(const Args& args) {
  BEX_ASSIGN(auto text, args.get<std::string>("path"));
  return files::path_from(text);
}

Result<Json> make_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  return answer(ctx, [&](db::Connection& conn) { return accountant::make_package(conn, path); });
}

// Works on other files only: no open company needed, no lock held.
Result<Json> inspect_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  return to_answer(accountant::inspect_package(folder, path));
}

Result<Json> open_accountant_package(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto info, accountant::inspect_package(folder, path));
  // The copy about to be replaced may have no connection open on it.
  ctx.state.with_slot([&](std::optional<OpenCompany>& slot) {
    if (slot && slot->file == info.file) slot.reset();
    return 0;
  });
  return to_answer(accountant::open_package(folder, path));
}

Result<Json> accountant_changes(Context& ctx, const Args&) { return answer(ctx, accountant::own_changes); }

// The profile is read first, without the company lock.
Result<Json> export_accountant_changes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  BEX_ASSIGN(auto sender, commands::accountant_profile(ctx.paths));
  return answer(ctx, [&](db::Connection& conn) { return accountant::export_changes(conn, path, sender); });
}

Result<Json> preview_accountant_changes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  return answer(ctx, [&](db::Connection& conn) { return accountant::preview_changes(conn, path); });
}

Result<Json> apply_accountant_changes(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, path_argument(args));
  return answer(ctx, [&](db::Connection& conn) { return accountant::apply_changes(conn, path); });
}

Result<Json> accountant_import_history(Context& ctx, const Args&) { return answer(ctx, accountant::import_history); }

Result<Json> accountant_profile(Context& ctx, const Args&) {
  return to_answer(commands::accountant_profile(ctx.paths));
}

Result<Json> set_accountant_profile(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto profile, args.get<accountant::Sender>("profile"));
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  return to_answer(accountant::save_profile(data_dir, profile));
}

const Command listed[] = {
    {"accountant_changes", accountant_changes},
    {"accountant_import_history", accountant_import_history},
    {"accountant_profile", accountant_profile},
    {"apply_accountant_changes", apply_accountant_changes},
    {"export_accountant_changes", export_accountant_changes},
    {"inspect_accountant_package", inspect_accountant_package},
    {"make_accountant_package", make_accountant_package},
    {"open_accountant_package", open_accountant_package},
    {"preview_accountant_changes", preview_accountant_changes},
    {"set_accountant_profile", set_accountant_profile},
};

}  // namespace

std::span<const Command> accountant_commands() { return listed; }

}  // namespace commands
