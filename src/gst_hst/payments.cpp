#include "gst_hst/payments.hpp"

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "gst_hst/sums.hpp"
#include "ledger/accounts.hpp"
#include "ledger/document_void.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "text/unicode.hpp"

namespace gst_hst {
namespace {

// The kind follows from the return and the sign; it is not stored.
std::string memo_text(const PaymentInput& input) {
  if (!input.return_id) return "GST/HST instalment";
  return input.amount_cents > 0 ? "GST/HST payment" : "GST/HST refund";
}

Status check_bank_account(db::Connection& conn, std::int64_t account_id) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT type = 'asset' AND is_active = 1 FROM accounts WHERE id = ?1", account_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found || !stmt.boolean(0)) return invalid("Choose the bank account the money came from or went into.");
  return {};
}

Status check_return_filed(db::Connection& conn, std::int64_t return_id) {
  BEX_ASSIGN(auto live,
             conn.query_int64("SELECT COUNT(*) FROM gst_hst_returns WHERE id = ?1 AND voided_at IS NULL", return_id));
  if (live == 0) return invalid("That return isn't filed.");
  return {};
}

// The return's paid figure is summed whenever it is shown: refuse a payment that would put
// that sum out of range.
Status check_paid_total(db::Connection& conn, std::int64_t return_id, std::int64_t amount) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT SUM(amount_cents) FROM gst_hst_payments "
                                   "WHERE return_id = ?1 AND voided_at IS NULL",
                                   return_id));
  BEX_ASSIGN(auto paid, read_sum(stmt));
  BEX_TRY(money::add(paid, amount));
  return {};
}

Result<std::int64_t> record_in(db::Connection& conn, const PaymentInput& input) {
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, input.date));
  if (!valid_date) return invalid("Enter the date of the payment.");
  if (input.amount_cents == 0) return invalid("Enter the amount.");
  BEX_TRY(check_bank_account(conn, input.account_id));
  if (input.return_id) {
    BEX_TRY(check_return_filed(conn, *input.return_id));
    BEX_TRY(check_paid_total(conn, *input.return_id, input.amount_cents));
  }

  const auto text = memo_text(input);
  const auto reference = text::trim_white_space(input.reference);
  const auto memo = reference.empty() ? text : text + " (" + reference + ")";
  BEX_ASSIGN(auto payable, ledger::account_id_by_number(conn, "2120"));
  ledger::NewJournalEntry entry{input.date, memo, {}};
  if (input.amount_cents > 0) {
    entry.lines.push_back({payable, text, input.amount_cents, 0});
    entry.lines.push_back({input.account_id, text, 0, input.amount_cents});
  } else {
    BEX_ASSIGN(auto magnitude, money::neg(input.amount_cents));
    entry.lines.push_back({payable, text, 0, magnitude});
    entry.lines.push_back({input.account_id, text, magnitude, 0});
  }
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, source::gst_hst_payment, std::nullopt));
  BEX_TRY(
      conn.execute("INSERT INTO gst_hst_payments (date, account_id, amount_cents, return_id, reference, "
                   "journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   input.date, input.account_id, input.amount_cents, input.return_id, reference, entry_id));
  const auto payment_id = conn.last_insert_rowid();
  BEX_TRY(conn.execute("UPDATE journal_entries SET source_id = ?2 WHERE id = ?1", entry_id, payment_id));
  return payment_id;
}

constexpr ledger::PostedDocument recorded_payment{"gst_hst_payments", source::gst_hst_payment_void,
                                                  "Payment not found.", "This payment has already been voided."};

Status void_in(db::Connection& conn, std::int64_t payment_id) {
  return ledger::void_document_in(conn, recorded_payment, payment_id);
}

}  // namespace

Result<std::int64_t> record_payment(db::Connection& conn, const PaymentInput& input) {
  return db::in_transaction(conn, [&](db::Connection& c) { return record_in(c, input); });
}

Status void_payment(db::Connection& conn, std::int64_t payment_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return void_in(c, payment_id); });
}

Result<std::vector<Payment>> payments(db::Connection& conn, std::string_view from, std::string_view to) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT p.id, p.date, a.name, p.amount_cents, p.return_id, r.period_end, p.reference, p.voided_at IS NOT NULL
    FROM gst_hst_payments p
    JOIN accounts a ON a.id = p.account_id
    LEFT JOIN gst_hst_returns r ON r.id = p.return_id
    WHERE p.date BETWEEN ?1 AND ?2
    ORDER BY p.date DESC, p.id DESC)",
                                   from, to));
  return stmt.collect([](db::Statement& row) {
    return Payment{row.int64(0),          row.text(1),          row.text(2), row.int64(3),
                   row.optional_int64(4), row.optional_text(5), row.text(6), row.boolean(7)};
  });
}

}  // namespace gst_hst
