/*
 * Works out what the business owes its owner from the journal lines on account 2500, and posts the
 * reimbursements that bring it down. No balance is stored: account() reads the entries touching
 * 2500 and adds them up, so a reimbursement shows there once its entry is posted. reimburse()
 * checks its input and writes one two-line entry, all within a transaction. Both find 2500 by its
 * number, and a failed lookup ends the call with that error.
 */
#include "payables/owner.hpp"

#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "db/rows.hpp"
#include "text/unicode.hpp"

namespace payables::owner {
namespace {

constexpr std::string_view owner_account_number = "2500";

// Columns are read by position, so their order must stay that of the SELECT in account().
Result<OwnerActivity> activity_from_row(const db::Statement& row) {
  OwnerActivity a;
  BEX_ASSIGN(a.entry_id, db::rows::int64(row, 0));
  BEX_ASSIGN(a.date, db::rows::text(row, 1));
  BEX_ASSIGN(a.memo, db::rows::text(row, 2));
  BEX_ASSIGN(a.source, db::rows::text(row, 3));
  BEX_ASSIGN(a.source_id, db::rows::optional_int64(row, 4));
  BEX_ASSIGN(a.amount_cents, db::rows::int64(row, 5));
  return a;
}

struct PayingAccount {
  std::string type;
  bool is_active;
};

}  // namespace

Result<OwnerAccount> account(db::Connection& conn) {
  OwnerAccount out;
  BEX_ASSIGN(out.account_id, ledger::account_id_by_number(conn, owner_account_number));
  // Grouping by entry nets several lines on 2500 into one row: a credit of 3000 and a debit of
  // 1000 in the same entry give 2000. A reimbursement of 5000 comes out as -5000.
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        "SELECT e.id, e.date, e.memo, e.source, e.source_id, "
                                        "SUM(l.credit_cents - l.debit_cents) FROM journal_lines l "
                                        "JOIN journal_entries e ON e.id = l.entry_id WHERE l.account_id = ?1 "
                                        "GROUP BY e.id ORDER BY e.date DESC, e.id DESC",
                                        out.account_id));
  BEX_ASSIGN(out.activity, db::rows::read_all<OwnerActivity>(stmt, activity_from_row));
  money::Sum balance;
  for (const auto& a : out.activity) BEX_TRY(balance.add(a.amount_cents));
  out.balance_cents = balance.total();
  return out;
}

Result<std::int64_t> reimburse(db::Connection& conn, const ReimbursementInput& input) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(bool date_ok, db::is_valid_date(c, input.date));
    if (!date_ok) return invalid("Enter the date you paid yourself back.");
    if (input.amount_cents < 1) return invalid("Enter the amount you paid yourself back.");
    BEX_ASSIGN(auto paying, db::rows::lookup(
                                c, "SELECT type, is_active FROM accounts WHERE id = ?1",
                                [](const db::Statement& row) -> Result<PayingAccount> {
                                  PayingAccount a;
                                  BEX_ASSIGN(a.type, db::rows::text(row, 0));
                                  BEX_ASSIGN(a.is_active, db::rows::boolean(row, 1));
                                  return a;
                                },
                                input.account_id));
    constexpr std::string_view choose = "Choose the bank or cash account you paid yourself from.";
    if (!paying) return invalid(choose);
    if (!paying->is_active) return invalid("That account is inactive.");
    // Liabilities are refused here, so a credit card account that can pay a bill can't pay the
    // owner.
    if (paying->type != "asset") return invalid(choose);
    BEX_ASSIGN(auto owner, ledger::account_id_by_number(c, owner_account_number));
    const std::string reference = text::trim_white_space(input.reference);
    const std::string memo = text::trim_white_space(input.memo);
    const std::string description = memo.empty() ? "Owner reimbursement" : memo;
    // Line values run account, description, debit, credit. Both lines carry the same amount, so
    // the entry balances: 5000 is debited to 2500 and credited to the paying account.
    ledger::NewJournalEntry entry{
        input.date,
        reference.empty() ? "Reimbursement to owner" : "Reimbursement to owner (" + reference + ")",
        {{owner, description, input.amount_cents, 0}, {input.account_id, description, 0, input.amount_cents}}};
    return ledger::insert_journal_entry(c, entry, "owner_reimbursement", std::nullopt);
  });
}

}  // namespace payables::owner
