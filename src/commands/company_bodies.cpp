// Commands of company files, company details and backups.
#include "backups/backup.hpp"
#include "backups/folder.hpp"
#include "backups/leftovers.hpp"
#include "backups/restore.hpp"
#include "backups/status.hpp"
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "commands/open_company.hpp"
#include "companies/company_files.hpp"
#include "companies/details.hpp"
#include "companies/info.hpp"

namespace commands {
namespace {

Result<Json> list_companies(Context& ctx, const Args&) {
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  backups::clear_company_leftovers(folder);
  return to_answer(companies::list(folder));
}

Result<Json> create_company(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto name, args.get<std::string>("name"));
  BEX_ASSIGN(auto month, args.get<std::uint32_t>("fiscalYearStartMonth"));
  BEX_ASSIGN(auto modules, args.get<std::vector<std::string>>("modules"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  return to_answer(companies::create(folder, name, month, modules));
}

Result<Json> open_company(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto file, args.get<std::string>("file"));
  return to_answer(commands::open_company(ctx.paths, ctx.state, file));
}

Result<Json> current_company(Context& ctx, const Args&) {
  return ctx.state.with_slot([](std::optional<OpenCompany>& slot) -> Result<Json> {
    if (!slot) return Json(nullptr);
    return to_answer(companies::info(slot->conn, slot->file));
  });
}

Result<Json> update_company_details(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto details, args.get<companies::CompanyDetails>("details"));
  return answer(ctx, [&](db::Connection& conn) { return companies::update_details(conn, details); });
}

Result<Json> finish_setup(Context& ctx, const Args&) {
  return answer(ctx, [](db::Connection& conn) { return companies::finish_setup(conn); });
}

Result<Json> get_backup_status(Context& ctx, const Args&) {
  // The settings are read without the lock; the lock is held only while the history is read.
  BEX_ASSIGN(auto folder, backup_folder(ctx.paths));
  BEX_ASSIGN(auto history, ctx.state.with_conn([](db::Connection& conn) { return backups::history(conn); }));
  return to_json(backup_status(folder, std::move(history)));
}

Result<Json> set_backup_folder(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto folder, args.get<std::optional<std::string>>("folder"));
  BEX_TRY(choose_backup_folder(ctx.paths, folder));
  return get_backup_status(ctx, args);
}

Result<Json> back_up_company(Context& ctx, const Args&) {
  BEX_ASSIGN(auto folder, backup_folder(ctx.paths));
  // The file name and the copy come from one hold of the lock, so the backup is named after
  // the company whose books it holds.
  return ctx.state.with_slot([&](std::optional<OpenCompany>& slot) -> Result<Json> {
    if (!slot) return fail(Error::no_company());
    return to_answer(backups::create(slot->conn, slot->file, folder.path));
  });
}

Result<Json> inspect_backup(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  return to_answer(backups::inspect(folder, std::filesystem::path(path)));
}

Result<Json> restore_backup(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto info, backups::inspect(folder, std::filesystem::path(path)));
  return ctx.state.with_slot([&](std::optional<OpenCompany>& slot) -> Result<Json> {
    // The file about to be replaced may have no connection open on it. The staged copy is
    // looked at again under the lock, in case the chosen file changed since it was inspected.
    auto release = [&](const backups::BackupInfo& staged) {
      if (slot && slot->file == staged.file) slot.reset();
    };
    if (slot && slot->file == info.file) slot.reset();
    return to_answer(backups::restore(folder, std::filesystem::path(path), {.before_replacing = release}));
  });
}

const Command listed[] = {
    {"back_up_company", back_up_company},
    {"create_company", create_company},
    {"current_company", current_company},
    {"finish_setup", finish_setup},
    {"get_backup_status", get_backup_status},
    {"inspect_backup", inspect_backup},
    {"list_companies", list_companies},
    {"open_company", open_company},
    {"restore_backup", restore_backup},
    {"set_backup_folder", set_backup_folder},
    {"update_company_details", update_company_details},
};

}  // namespace

std::span<const Command> company_commands() { return listed; }

}  // namespace commands
