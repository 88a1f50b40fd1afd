#pragma once
// Opening receivables: what customers still owed on invoices of the old program, each entered
// as a posted invoice against one other-side account, usually Opening Balance Equity.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace sales::invoices {

struct OpeningBalance {
  std::int64_t customer_id = 0;
  std::optional<std::string> invoice_number;
  std::string invoice_date;
  std::string due_date;
  std::int64_t amount_cents = 0;
};

// In the caller's transaction, which is to be rolled back on a failure. The invoice counter
// is neither used nor advanced. Answers the new invoices' ids in the order of the entries.
Result<std::vector<std::int64_t>> create_opening_in(db::Connection& conn, std::int64_t account_id,
                                                    const std::vector<OpeningBalance>& entries);
// The same in a transaction of its own: the batch goes in whole or not at all.
Result<std::vector<std::int64_t>> create_opening(db::Connection& conn, std::int64_t account_id,
                                                 const std::vector<OpeningBalance>& entries);

}  // namespace sales::invoices
