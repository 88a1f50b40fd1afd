#pragma once
// The payables commands: vendors, bills and credit notes, and the supplier's invoice file.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> save_vendor(Context&, const Args&);
Result<Json> get_vendor(Context&, const Args&);
Result<Json> list_vendors(Context&, const Args&);
Result<Json> save_bill(Context&, const Args&);
Result<Json> get_bill(Context&, const Args&);
Result<Json> list_bills(Context&, const Args&);
Result<Json> void_bill(Context&, const Args&);
Result<Json> delete_bill(Context&, const Args&);
Result<Json> get_bill_attachment(Context&, const Args&);

}  // namespace commands
