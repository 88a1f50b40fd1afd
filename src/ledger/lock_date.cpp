#include "ledger/lock_date.hpp"

#include "db/connection.hpp"
#include "text/unicode.hpp"

namespace ledger {

Result<std::optional<std::string>> locked_through(db::Connection& conn) {
  return conn.query_optional_text("SELECT locked_through FROM company_info WHERE id = 1");
}

Result<std::optional<std::string>> set_locked_through(db::Connection& conn, const std::optional<std::string>& date) {
  std::optional<std::string> lock;
  if (date) {
    std::string text = text::trim_white_space(*date);
    if (!text.empty()) lock = std::move(text);
  }
  if (lock) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, *lock));
    if (!valid) return invalid("Enter a valid date (YYYY-MM-DD).");
  }
  BEX_TRY(conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", lock));
  return lock;
}

}  // namespace ledger
