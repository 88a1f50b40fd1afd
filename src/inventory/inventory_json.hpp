#pragma once
// The inventory records as the command interface reads and writes them.
#include "inventory/counts.hpp"
#include "inventory/items.hpp"
#include "inventory/purchases.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace inventory {

json_read::Read<void> read_record(const Json& value, Item& out);
json_read::Read<void> read_record(const Json& value, CountLineInput& out);
json_read::Read<void> read_record(const Json& value, CountInput& out);
Json to_json(const ItemSummary& summary);
Json to_json(const Count& count);
Json to_json(const CountLine& line);
Json to_json(const CountDetail& detail);
Json to_json(const PurchasesReport& report);

}  // namespace inventory
