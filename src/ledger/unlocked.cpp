#include "ledger/unlocked.hpp"

#include <string>

namespace ledger {
namespace {

// TEMPORARY until ledger::locked_through lands from the companies branch.
Result<std::optional<std::string>> lock_date(db::Connection& conn) {
  return conn.query_optional_text("SELECT locked_through FROM company_info WHERE id = 1");
}

}  // namespace

Status check_unlocked(db::Connection& conn, std::string_view date) {
  BEX_ASSIGN(auto locked, lock_date(conn));
  if (!locked || date > std::string_view(*locked)) return {};
  return invalid("The books are locked through " + *locked + ", so nothing dated " + std::string(date) +
                 " can be posted, changed or voided. To change that period, move the lock date in Settings.");
}

}  // namespace ledger
