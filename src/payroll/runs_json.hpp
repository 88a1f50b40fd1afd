#pragma once
// Pay runs as the command interface reads and writes them, keys in their fixed order.
#include "json.hpp"
#include "json/read.hpp"
#include "payroll/held.hpp"
#include "payroll/runs.hpp"

namespace payroll::runs {

json_read::Read<void> read_record(const Json& value, NewPayRun& out);
// description defaults to "", amountCents to 0; hours, rateCents and vacationable may be null.
json_read::Read<void> read_record(const Json& value, StubLine& out);

Json to_json(const Amounts& amounts);
Json to_json(const StubLine& line);
Json to_json(const PayRun& run);
Json to_json(const OutstandingHold& hold);
Json to_json(const PayStub& stub);
Json to_json(const OvertimeRule& rule);
Json to_json(const PayRunDetail& detail);

}  // namespace payroll::runs

namespace payroll::held {

Json to_json(const HeldEvent& event);
Json to_json(const HeldAccount& account);

}  // namespace payroll::held
