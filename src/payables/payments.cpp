/*
 * Records money paid to vendors and refunds received from them, with one bill_payments row and one
 * journal entry apiece. create() runs create_in() in a transaction, since it makes several
 * dependent writes: the entry, the row pointing to it, the link back from entry to row, then the
 * allocations, which need the row's id. get() and list() share one query and one row reader.
 * void_payment() keeps the row and posts a reversing entry, but refuses a payment while a refund
 * still draws on it.
 */
#include "payables/payments.hpp"

#include <set>
#include <utility>

#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "ledger/format.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "money.hpp"
#include "db/rows.hpp"
#include "payables/vendors.hpp"
#include "text/unicode.hpp"

namespace payables::payments {
namespace {

// payment_from_row reads these columns by position. The twelfth is what is left to apply: the
// amount less the allocations naming the row as payment or as refund, so 10000 with 6000 allocated
// gives 4000. COALESCE is needed because SUM over no rows is NULL. The trailing space lets get()
// and list() append their WHERE.
constexpr std::string_view payment_query =
    "SELECT p.id, p.vendor_id, v.name, p.is_refund, p.date, p.account_id, a.name, p.cheque_number, p.reference, "
    "p.memo, p.amount_cents, p.amount_cents - COALESCE((SELECT SUM(e.amount_cents) FROM effective_ap_allocations e "
    "WHERE e.payment_id = p.id OR e.refund_id = p.id), 0), "
    "CASE WHEN p.voided_at IS NULL THEN 'posted' ELSE 'voided' END, p.journal_entry_id "
    "FROM bill_payments p JOIN vendors v ON v.id = p.vendor_id JOIN accounts a ON a.id = p.account_id ";

struct PayingAccount {
  std::string number;
  std::string type;
  bool is_active;
};

// Account 2000 is refused by number because the other line of the entry goes there, and the
// payment would then debit and credit the same account. Other active liabilities pass, so a credit
// card can pay a bill.
Status check_payment_account(db::Connection& conn, std::int64_t account_id) {
  BEX_ASSIGN(auto found, db::rows::lookup(
                             conn, "SELECT number, type, is_active FROM accounts WHERE id = ?1",
                             [](const db::Statement& row) -> Result<PayingAccount> {
                               PayingAccount a;
                               BEX_ASSIGN(a.number, db::rows::text(row, 0));
                               BEX_ASSIGN(a.type, db::rows::text(row, 1));
                               BEX_ASSIGN(a.is_active, db::rows::boolean(row, 2));
                               return a;
                             },
                             account_id));
  constexpr std::string_view choose = "Choose the bank, cash or credit card account.";
  if (!found) return invalid(choose);
  if (!found->is_active) return invalid("That account is inactive.");
  if (found->number == "2000" || (found->type != "asset" && found->type != "liability")) return invalid(choose);
  return {};
}

// The kept allocations, checked in input order, and what they add up to.
Result<std::int64_t> check_allocations(const PaymentInput& input, std::vector<Allocation>& kept) {
  std::set<std::pair<bool, std::int64_t>> seen;  // (is a payment, id)
  money::Sum total;
  for (const auto& a : input.allocations) {
    // A zero is dropped before the other checks, so a zero row with no id, or one repeating a
    // document, is not an error.
    if (a.amount_cents == 0) continue;
    // Comparing the two has_value() results with != is true when exactly one id is set. A refund
    // may name either kind; a payment must name a bill and nothing else.
    const bool shaped = input.is_refund ? a.bill_id.has_value() != a.payment_id.has_value()
                                        : a.bill_id.has_value() && !a.payment_id.has_value();
    if (!shaped) return invalid("Each amount must be for one bill, credit note or payment.");
    const bool is_payment = a.payment_id.has_value();
    // The flag keeps the two kinds of id apart, so bill 7 and payment 7 may both appear in one
    // refund, while bill 7 twice is refused.
    if (!seen.insert({is_payment, is_payment ? *a.payment_id : *a.bill_id}).second)
      return invalid("The same document is listed twice.");
    if (a.amount_cents < 0) return invalid("Amounts can't be negative.");
    BEX_TRY(total.add(a.amount_cents));
    kept.push_back(a);
  }
  return total.total();
}

// Uniqueness is per account, and the query does not look at voided_at, so the number of a voided
// payment stays used.
Status check_cheque(db::Connection& conn, std::int64_t account_id, std::int64_t cheque) {
  if (cheque < 1) return invalid("Cheque numbers are whole numbers above zero.");
  BEX_ASSIGN(auto used, db::rows::lookup(
                            conn, "SELECT date FROM bill_payments WHERE account_id = ?1 AND cheque_number = ?2",
                            [](const db::Statement& row) { return db::rows::text(row, 0); }, account_id, cheque));
  if (used) return invalid("Cheque " + std::to_string(cheque) + " was already used on " + *used + ".");
  return {};
}

Result<std::int64_t> create_in(db::Connection& conn, const PaymentInput& input) {
  const std::string kind = input.is_refund ? "refund" : "payment";
  BEX_ASSIGN(auto vendor, vendors::get(conn, input.vendor_id));
  BEX_ASSIGN(bool date_ok, db::is_valid_date(conn, input.date));
  if (!date_ok) return invalid("Enter the date of the " + kind + ".");
  BEX_TRY(check_payment_account(conn, input.account_id));

  std::vector<Allocation> kept;
  BEX_ASSIGN(std::int64_t applied, check_allocations(input, kept));
  // With no amount given, allocations of 3000 and 2000 make a payment of 5000. A given amount of
  // 8000 leaves 3000 of it unapplied.
  const std::int64_t amount = input.amount_cents.value_or(applied);
  if (amount < 1)
    return invalid(input.is_refund ? "Enter the amount refunded."
                                   : "Enter how much you paid, or how much you're paying on at least one bill.");
  if (amount < applied)
    return invalid("The amounts applied add up to " + ledger::format_cents(applied) + ", more than the " + kind +
                   " of " + ledger::format_cents(amount) + ".");
  // A smaller amount was refused just above, so this catches a refund larger than its allocations.
  // A payment may keep such a remainder.
  if (input.is_refund && applied != amount)
    return invalid("Match the whole refund to the credit notes or payments it's for.");
  const auto cheque = input.is_refund ? std::nullopt : input.cheque_number;
  if (cheque) BEX_TRY(check_cheque(conn, input.account_id, *cheque));

  const std::string reference = text::trim_white_space(input.reference);
  const std::string memo = text::trim_white_space(input.memo);
  // A cheque number takes the place of the reference in the entry's text: cheque 104 gives
  // "(cheque 104)" even when a reference is set. The reference is still stored in the row.
  std::string suffix;
  if (cheque)
    suffix = " (cheque " + std::to_string(*cheque) + ")";
  else if (!reference.empty())
    suffix = " (" + reference + ")";
  BEX_ASSIGN(std::int64_t payable, ledger::account_id_by_number(conn, "2000"));
  const std::string money_side = memo.empty() ? vendor.name : memo;
  ledger::NewJournalEntry entry{
      input.date, (input.is_refund ? "Refund from " : "Payment to ") + vendor.name + suffix, {}};
  // A payment of 5000 debits 2000 and credits the money account by 5000; a refund swaps the two
  // sides.
  if (input.is_refund) {
    entry.lines.push_back({input.account_id, money_side, amount, 0});
    entry.lines.push_back({payable, vendor.name, 0, amount});
  } else {
    entry.lines.push_back({payable, vendor.name, amount, 0});
    entry.lines.push_back({input.account_id, money_side, 0, amount});
  }
  // The row needs the entry's id and the entry needs the row's id, so the entry goes in without a
  // source id and gets it from the UPDATE below.
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(
                                conn, entry, input.is_refund ? "vendor_refund" : "bill_payment", std::nullopt));
  BEX_TRY(conn.execute(
      "INSERT INTO bill_payments (vendor_id, date, account_id, reference, memo, amount_cents, "
      "journal_entry_id, is_refund, cheque_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      input.vendor_id, input.date, input.account_id, reference, memo, amount, entry_id, input.is_refund, cheque));
  // Read before anything else is inserted, since SQLite reports the latest insert on the
  // connection and applying the allocations may add rows of its own.
  const std::int64_t id = conn.last_insert_rowid();
  BEX_TRY(conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2", id, entry_id));
  // apply takes a source and a target, both given as a flag and an id. As source, true is a
  // payment and false a credit note; as target, true is a bill and false a refund. On a refund,
  // bill_id therefore names a credit note.
  for (const auto& a : kept) {
    if (!input.is_refund) {
      BEX_TRY(allocations::apply(conn, input.date, {true, id}, {true, *a.bill_id}, a.amount_cents));
    } else if (a.bill_id) {
      BEX_TRY(allocations::apply(conn, input.date, {false, *a.bill_id}, {false, id}, a.amount_cents));
    } else {
      BEX_TRY(allocations::apply(conn, input.date, {true, *a.payment_id}, {false, id}, a.amount_cents));
    }
  }
  return id;
}

}  // namespace

Result<Payment> payment_from_row(const db::Statement& row) {
  Payment p;
  BEX_ASSIGN(p.status, db::rows::text(row, 12));
  BEX_ASSIGN(p.id, db::rows::int64(row, 0));
  BEX_ASSIGN(p.vendor_id, db::rows::int64(row, 1));
  BEX_ASSIGN(p.vendor_name, db::rows::text(row, 2));
  BEX_ASSIGN(p.is_refund, db::rows::boolean(row, 3));
  BEX_ASSIGN(p.date, db::rows::text(row, 4));
  BEX_ASSIGN(p.account_id, db::rows::int64(row, 5));
  BEX_ASSIGN(p.account_name, db::rows::text(row, 6));
  BEX_ASSIGN(p.cheque_number, db::rows::optional_int64(row, 7));
  BEX_ASSIGN(p.reference, db::rows::text(row, 8));
  BEX_ASSIGN(p.memo, db::rows::text(row, 9));
  BEX_ASSIGN(p.amount_cents, db::rows::int64(row, 10));
  if (p.status == "posted") {
    BEX_ASSIGN(p.unapplied_cents, db::rows::int64(row, 11));
  }
  BEX_ASSIGN(p.journal_entry_id, db::rows::int64(row, 13));
  return p;
}

Result<std::int64_t> create(db::Connection& conn, const PaymentInput& input) {
  return db::in_transaction(conn, [&](db::Connection& c) { return create_in(c, input); });
}

Result<PaymentDetail> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto found, db::rows::lookup(conn, std::string(payment_query) + "WHERE p.id = ?1", payment_from_row, id));
  if (!found) return invalid("Payment not found.");
  PaymentDetail detail{std::move(*found), {}};
  BEX_ASSIGN(detail.applications, allocations::for_document(conn, detail.payment.is_refund ? "refund" : "payment", id));
  return detail;
}

Result<std::vector<Payment>> list(db::Connection& conn, std::optional<std::int64_t> vendor_id) {
  BEX_ASSIGN(auto stmt, db::rows::bound(conn,
                                        std::string(payment_query) +
                                            "WHERE ?1 IS NULL OR p.vendor_id = ?1 ORDER BY p.date DESC, p.id DESC",
                                        vendor_id));
  return db::rows::read_all<Payment>(stmt, payment_from_row);
}

Status void_payment(db::Connection& conn, std::int64_t id) {
  struct Stored {
    std::optional<std::string> voided_at;
    std::int64_t entry_id;
    bool is_refund;
  };
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    BEX_ASSIGN(auto stored, db::rows::lookup(
                                c, "SELECT voided_at, journal_entry_id, is_refund FROM bill_payments WHERE id = ?1",
                                [](const db::Statement& row) -> Result<Stored> {
                                  Stored s;
                                  BEX_ASSIGN(s.voided_at, db::rows::optional_text(row, 0));
                                  BEX_ASSIGN(s.entry_id, db::rows::int64(row, 1));
                                  BEX_ASSIGN(s.is_refund, db::rows::boolean(row, 2));
                                  return s;
                                },
                                id));
    if (!stored) return invalid("Payment not found.");
    if (stored->voided_at) return invalid("This has already been voided.");
    // A refund drawn from this payment would be left with nothing behind it, so it has to be
    // voided first. Refunds themselves skip this test.
    if (!stored->is_refund) {
      BEX_ASSIGN(auto refunded, db::rows::aggregate(c,
                                                    "SELECT COUNT(*) FROM effective_ap_allocations "
                                                    "WHERE payment_id = ?1 AND refund_id IS NOT NULL",
                                                    id));
      if (refunded > 0) return invalid("The vendor refunded part of this payment. Void the refund first.");
    }
    // The reversal is posted first because the row stores its id. Setting voided_at is what turns
    // the status to 'voided' in the payment query and makes a second call fail above.
    BEX_ASSIGN(auto reversal,
               ledger::insert_reversal(c, stored->entry_id,
                                       stored->is_refund ? "vendor_refund_void" : "bill_payment_void", id));
    BEX_TRY(c.execute("UPDATE bill_payments SET voided_at = datetime('now'), reversal_entry_id = ?1 WHERE id = ?2",
                      reversal, id));
    return {};
  });
}

Result<std::optional<std::int64_t>> next_cheque_number(db::Connection& conn, std::int64_t account_id) {
  // MAX + 1 in SQL turns into a real number past the 64-bit range, so the step is taken here.
  BEX_ASSIGN(auto highest, db::rows::lookup(
                               conn, "SELECT MAX(cheque_number) FROM bill_payments WHERE account_id = ?1",
                               [](const db::Statement& row) { return db::rows::optional_int64(row, 0); }, account_id));
  // MAX over no rows still returns one row, holding NULL, so the outer optional is set and the
  // inner one empty; both must be tested before the value is used. A highest number of 1041 gives
  // 1042.
  if (!highest || !*highest || **highest == INT64_MAX) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(**highest + 1);
}

}  // namespace payables::payments
