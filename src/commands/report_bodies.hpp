#pragma once
// Commands of the financial statements, the CSV export and the tax schedules.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> balance_sheet(Context&, const Args&);
Result<Json> profit_and_loss(Context&, const Args&);
Result<Json> trial_balance(Context&, const Args&);
Result<Json> general_ledger(Context&, const Args&);
Result<Json> save_csv(Context&, const Args&);
Result<Json> gifi_report(Context&, const Args&);
Result<Json> t2125_report(Context&, const Args&);
Result<Json> set_account_t2125(Context&, const Args&);

}  // namespace commands
