#pragma once
// The command interface's shapes of reconciliations.
#include "json.hpp"
#include "json/read.hpp"
#include "reconcile/reconcile.hpp"

namespace reconcile {

json_read::Read<void> read_record(const Json& value, StatementInput& out);
json_read::Read<void> read_record(const Json& value, AdjustmentInput& out);
Json to_json(const ReconcilableAccount& account);
Json to_json(const Reconciliation& reconciliation);
Json to_json(const Detail& detail);

}  // namespace reconcile
