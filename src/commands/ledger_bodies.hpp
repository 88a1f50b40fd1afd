#pragma once
// Commands of the general ledger: journal entries, chart of accounts, tax codes.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> post_journal_entry(Context&, const Args&);
Result<Json> update_journal_entry(Context&, const Args&);
Result<Json> get_journal_entry(Context&, const Args&);
Result<Json> list_journal_entries(Context&, const Args&);
Result<Json> void_journal_entry(Context&, const Args&);

Result<Json> list_accounts(Context&, const Args&);
Result<Json> create_account(Context&, const Args&);
Result<Json> set_account_active(Context&, const Args&);
Result<Json> set_account_gifi(Context&, const Args&);

Result<Json> list_tax_codes(Context&, const Args&);

}  // namespace commands
