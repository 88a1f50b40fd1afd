#include "ledger/validation.hpp"

#include <string>

#include "db/connection.hpp"
#include "ledger/format.hpp"
#include "money.hpp"

namespace ledger {
namespace {

std::unexpected<Error> line_failure(std::size_t number, std::string_view what) {
  return invalid("Line " + std::to_string(number) + ": " + std::string(what));
}

}  // namespace

Status validate_entry(db::Connection& conn, const NewJournalEntry& entry) {
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, entry.date));
  if (!valid_date) return invalid("Enter a valid date (YYYY-MM-DD).");
  if (entry.lines.size() < 2) return invalid("A journal entry needs at least two lines.");

  BEX_ASSIGN(auto account, conn.prepare("SELECT is_active FROM accounts WHERE id = ?1"));
  money::Sum debits, credits;
  std::size_t number = 0;
  for (const auto& line : entry.lines) {
    ++number;
    if (line.debit_cents < 0 || line.credit_cents < 0) return line_failure(number, "amounts can't be negative.");
    if ((line.debit_cents == 0) == (line.credit_cents == 0))
      return line_failure(number, "enter either a debit or a credit.");
    BEX_TRY(account.reset());
    BEX_TRY(account.bind(1, line.account_id));
    BEX_ASSIGN(bool found, account.step());
    if (!found) return line_failure(number, "choose an account.");
    if (!account.boolean(0)) return line_failure(number, "that account is inactive.");
    BEX_TRY(debits.add(line.debit_cents));
    BEX_TRY(credits.add(line.credit_cents));
  }
  if (debits.total() != credits.total())
    return invalid("Debits (" + format_cents(debits.total()) + ") and credits (" + format_cents(credits.total()) +
                   ") must be equal.");
  return {};
}

}  // namespace ledger
