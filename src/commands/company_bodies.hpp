#pragma once
// Command bodies of company files, company details and backups (and the lock date, which
// the company settings set).
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> list_companies(Context&, const Args&);
Result<Json> create_company(Context&, const Args&);
Result<Json> open_company(Context&, const Args&);
Result<Json> current_company(Context&, const Args&);
Result<Json> update_company_details(Context&, const Args&);
Result<Json> finish_setup(Context&, const Args&);
Result<Json> get_backup_status(Context&, const Args&);
Result<Json> set_backup_folder(Context&, const Args&);
Result<Json> back_up_company(Context&, const Args&);
Result<Json> inspect_backup(Context&, const Args&);
Result<Json> restore_backup(Context&, const Args&);
Result<Json> set_locked_through(Context&, const Args&);

}  // namespace commands
