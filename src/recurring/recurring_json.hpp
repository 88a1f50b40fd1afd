#pragma once
// The command interface's shapes of recurring entries.
#include "json.hpp"
#include "json/read.hpp"
#include "recurring/recurring.hpp"

namespace recurring {

json_read::Read<void> read_record(const Json& value, RecurringInput& out);
Json to_json(const Recurring& entry);

}  // namespace recurring
