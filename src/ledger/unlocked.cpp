#include "ledger/unlocked.hpp"

#include <string>

#include "ledger/lock_date.hpp"

namespace ledger {

Status check_unlocked(db::Connection& conn, std::string_view date) {
  BEX_ASSIGN(auto locked, locked_through(conn));
  // Canonical dates: text order is calendar order.
  if (!locked || date > std::string_view(*locked)) return {};
  return invalid("The books are locked through " + *locked + ", so nothing dated " + std::string(date) +
                 " can be posted, changed or voided. To change that period, move the lock date in Settings.");
}

}  // namespace ledger
