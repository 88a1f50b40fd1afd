#pragma once
// The command bodies of every area, as the command table binds them.
#include "commands/accountant_bodies.hpp"
#include "commands/company_bodies.hpp"
#include "commands/dispatch.hpp"
#include "commands/gst_hst_bodies.hpp"
#include "commands/ledger_bodies.hpp"
#include "commands/reconcile_bodies.hpp"
#include "commands/recurring_bodies.hpp"
#include "commands/report_bodies.hpp"

namespace commands {

// Application shell.
Result<Json> close_company(Context&, const Args&);
Result<Json> set_modules(Context&, const Args&);

}  // namespace commands
