#pragma once
// The payroll records as the command interface reads and writes them, keys in their fixed order.
#include "json.hpp"
#include "json/read.hpp"
#include "payroll/opening.hpp"
#include "payroll/remittances.hpp"
#include "payroll/roe.hpp"
#include "payroll/t4.hpp"

namespace payroll::runs {

Json to_json(const RemittanceMonth& month);

}  // namespace payroll::runs

namespace payroll::opening {

// Every one of the nine keys is required.
json_read::Read<void> read_record(const Json& value, OpeningYtd& out);
Json to_json(const OpeningYtd& opening);
Json to_json(const OpeningRow& row);

}  // namespace payroll::opening

namespace payroll::t4 {

Json to_json(const T4Slip& slip);
Json to_json(const T4Summary& summary);
Json to_json(const T4Return& t4);

}  // namespace payroll::t4

namespace payroll::roe {

// id and serialNumber may be left out; every other key is required.
json_read::Read<void> read_record(const Json& value, Roe& out);
Json to_json(const Roe& roe);
Json to_json(const RoePeriod& period);
Json to_json(const RoeWorksheet& worksheet);

}  // namespace payroll::roe
