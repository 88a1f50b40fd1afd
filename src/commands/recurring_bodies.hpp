#pragma once
// Recurring journal entries.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> list_recurring(Context&, const Args&);
Result<Json> due_recurring(Context&, const Args&);
Result<Json> get_recurring(Context&, const Args&);
Result<Json> create_recurring(Context&, const Args&);
Result<Json> update_recurring(Context&, const Args&);
Result<Json> delete_recurring(Context&, const Args&);
Result<Json> post_recurring(Context&, const Args&);
Result<Json> post_recurring_as_is(Context&, const Args&);
Result<Json> skip_recurring(Context&, const Args&);
Result<Json> post_and_repeat(Context&, const Args&);

}  // namespace commands
