#pragma once
// The ledger's records as the command interface reads and writes them.
#include "json.hpp"
#include "json/read.hpp"
#include "ledger/accounts.hpp"
#include "ledger/entries.hpp"
#include "tax/tax_codes.hpp"

namespace ledger {

json_read::Read<void> read_record(const Json& value, NewJournalLine& out);
json_read::Read<void> read_record(const Json& value, NewJournalEntry& out);
json_read::Read<void> read_record(const Json& value, NewAccount& out);

Json to_json(const JournalEntry& entry);
Json to_json(const Account& account);

}  // namespace ledger

namespace tax {
Json to_json(const TaxCode& code);
}  // namespace tax
