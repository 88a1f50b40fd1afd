#include "commands/company_bodies.hpp"

#include "backups/backup.hpp"
#include "backups/folder.hpp"
#include "backups/leftovers.hpp"
#include "backups/restore.hpp"
#include "backups/status.hpp"
#include "commands/open_company.hpp"
#include "companies/company_files.hpp"
#include "companies/details.hpp"
#include "companies/info.hpp"
#include "ledger/lock_date.hpp"

namespace commands {

Result<Json> list_companies(Context& ctx, const Args&) {
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  backups::clear_company_leftovers(folder);
  BEX_ASSIGN(auto listed, companies::list(folder));
  Json out = Json::array();
  for (const auto& company : listed) out.push_back(companies::to_json(company));
  return out;
}

Result<Json> create_company(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto name, args.get<std::string>("name"));
  BEX_ASSIGN(auto month, args.get<std::uint32_t>("fiscalYearStartMonth"));
  BEX_ASSIGN(auto modules, args.get<std::vector<std::string>>("modules"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto created, companies::create(folder, name, month, modules));
  return companies::to_json(created);
}

Result<Json> open_company(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto file, args.get<std::string>("file"));
  BEX_ASSIGN(auto opened, open_company(ctx.paths, ctx.state, file));
  return companies::to_json(opened);
}

Result<Json> current_company(Context& ctx, const Args&) {
  return ctx.state.with_slot([](std::optional<OpenCompany>& slot) -> Result<Json> {
    if (!slot) return Json(nullptr);
    BEX_ASSIGN(auto described, companies::info(slot->conn, slot->file));
    return companies::to_json(described);
  });
}

Result<Json> update_company_details(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto details, args.get<companies::CompanyDetails>("details"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto saved, companies::update_details(conn, details));
    return companies::to_json(saved);
  });
}

Result<Json> finish_setup(Context& ctx, const Args&) {
  return ctx.state.with_conn([](db::Connection& conn) -> Result<Json> {
    BEX_TRY(companies::finish_setup(conn));
    return Json(nullptr);
  });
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
    BEX_ASSIGN(auto made, backups::create(slot->conn, slot->file, folder.path));
    return backups::to_json(made);
  });
}

Result<Json> inspect_backup(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto path, args.get<std::string>("path"));
  BEX_ASSIGN(auto folder, companies_dir(ctx.paths));
  BEX_ASSIGN(auto info, backups::inspect(folder, std::filesystem::path(path)));
  return backups::to_json(info);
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
    BEX_ASSIGN(auto restored, backups::restore(folder, std::filesystem::path(path), {.before_replacing = release}));
    return companies::to_json(restored);
  });
}

Result<Json> set_locked_through(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::optional<std::string>>("date"));
  return ctx.state.with_conn([&](db::Connection& conn) -> Result<Json> {
    BEX_ASSIGN(auto stored, ledger::set_locked_through(conn, date));
    return stored ? Json(*stored) : Json(nullptr);
  });
}

}  // namespace commands
