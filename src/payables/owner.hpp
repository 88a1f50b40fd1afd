#pragma once
// The owner's account: what the business owes the owner for bills paid personally (account
// 2500), and the reimbursements that pay it back, which are only journal entries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace payables::owner {

// One journal entry touching 2500, with its credits less debits there.
struct OwnerActivity {
  std::int64_t entry_id = 0;
  std::string date;
  std::string memo;
  std::string source;
  std::optional<std::int64_t> source_id;
  std::int64_t amount_cents = 0;
};

struct OwnerAccount {
  std::int64_t account_id = 0;
  std::int64_t balance_cents = 0;       // what the business owes the owner
  std::vector<OwnerActivity> activity;  // newest first
};

struct ReimbursementInput {
  std::string date;
  std::int64_t account_id = 0;
  std::int64_t amount_cents = 0;
  std::string reference;
  std::string memo;
};

Result<OwnerAccount> account(db::Connection& conn);
// Posts 2500 debited against the paying account in a transaction of its own; the new entry's id.
// Never compared with the balance: paying back more than is owed is the owner's choice.
Result<std::int64_t> reimburse(db::Connection& conn, const ReimbursementInput& input);

}  // namespace payables::owner
