/*
 * Records customer payments and refunds, voids them and reads them back. Both kinds are rows of
 * customer_payments, told apart by is_refund, and each has a journal entry against receivables.
 * Recording runs in one order: checks, journal entry, payment row, link from the entry back to the
 * row, then allocations. What is open on an invoice or left on a payment is worked out from
 * effective_ar_allocations when read, not kept as a balance. The public functions that write open
 * a transaction, except create_in, which runs in the caller's.
 */
#include "sales/payments.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/document_void.hpp"
#include "ledger/format.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "sales/customers.hpp"
#include "text/unicode.hpp"

namespace sales::payments {
namespace {

constexpr std::string_view receivable_number = "1100";

// Every Payment is read through this one statement; the tail selects and orders the rows.
std::string payment_select(std::string_view tail) {
  // payment_from_row reads these columns by position, from 0 for p.id to 14 for p.is_refund, so a
  // new column belongs at the end. The subquery matches the row's id on either side of an
  // allocation, as a payment or as a refund, and COALESCE makes a row with nothing applied wholly
  // unapplied.
  return "SELECT p.id, p.customer_id, c.name, p.date, p.account_id, a.name, p.reference, p.memo, p.amount_cents, "
         "p.fee_cents, p.amount_cents - COALESCE((SELECT SUM(e.amount_cents) FROM effective_ar_allocations e "
         "WHERE e.payment_id = p.id OR e.refund_id = p.id), 0), p.stripe_session_id IS NOT NULL, "
         "CASE WHEN p.voided_at IS NULL THEN 'posted' ELSE 'voided' END, p.journal_entry_id, p.is_refund "
         "FROM customer_payments p JOIN customers c ON c.id = p.customer_id JOIN accounts a ON a.id = p.account_id " +
         std::string(tail);
}

// " (reference)", or nothing for a blank reference.
std::string memo_suffix(const std::string& reference) { return reference.empty() ? "" : " (" + reference + ")"; }

}  // namespace

// Gives no value, rather than an error, for an id that is missing, not posted, voided or a credit
// note. A total of 10000 with 3000 applied gives 7000 open; allocations count whatever their date.
Result<std::optional<OpenInvoice>> open_invoice(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto row, conn.query("SELECT i.customer_id, i.invoice_date, i.invoice_number, i.total_cents - "
                                  "COALESCE((SELECT SUM(amount_cents) FROM effective_ar_allocations "
                                  "WHERE invoice_id = i.id), 0) FROM invoices i WHERE i.id = ?1 "
                                  "AND i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = 0",
                                  id));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return std::optional<OpenInvoice>();
  return std::optional<OpenInvoice>(
      OpenInvoice{row.int64(0), row.text(1), row.optional_text(2).value_or(""), row.int64(3)});
}

namespace {

// The allocations that are recorded, after their checks, with their running sum.
Result<std::pair<std::vector<Allocation>, std::int64_t>> check_allocations(db::Connection& conn,
                                                                           const PaymentInput& input,
                                                                           const std::string& customer_name) {
  std::vector<Allocation> kept;
  // Zero amounts go first, so an invoice listed with nothing against it is neither looked up nor
  // taken for a duplicate.
  for (const auto& allocation : input.allocations)
    if (allocation.amount_cents != 0) kept.push_back(allocation);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& allocation = kept[i];
    const auto same_invoice = [&](const Allocation& other) { return other.invoice_id == allocation.invoice_id; };
    // Looks only at the entries before this one. Without this check two allocations of 6000 to an
    // invoice with 10000 open would each pass the limit below, and together overpay it by 2000.
    if (std::any_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), same_invoice))
      return invalid("The same invoice is listed twice.");
    if (allocation.amount_cents < 0) return invalid("Amounts can't be negative.");
    BEX_ASSIGN(auto invoice, open_invoice(conn, allocation.invoice_id));
    if (!invoice || invoice->customer_id != input.customer_id)
      return invalid("Choose posted invoices from " + customer_name + ".");
    // A payment on the invoice date itself passes.
    if (input.date < invoice->date)
      return invalid("The payment date is before invoice " + invoice->number + " (" + invoice->date + ").");
    if (allocation.amount_cents > invoice->open_cents)
      return invalid("Invoice " + invoice->number + " only has " + ledger::format_cents(invoice->open_cents) +
                     " left to pay.");
    // The sum goes through money::add, so a failed addition ends the check instead of giving a
    // wrong total.
    BEX_ASSIGN(sum, money::add(sum, allocation.amount_cents));
  }
  return std::pair{std::move(kept), sum};
}

// Entry and row refer to each other. The entry is inserted first because the row stores its id, so
// the entry's source can be filled in only afterwards.
Status link_entry(db::Connection& conn, std::int64_t entry_id, std::int64_t row_id) {
  BEX_TRY(conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2", row_id, entry_id));
  return {};
}

// Needs exactly one of the two ids, which create_refund has checked: with neither, the payment id
// would be read from an empty optional. The customer is taken from the source document, not from
// the input.
Result<std::int64_t> refund_in(db::Connection& conn, const RefundInput& input) {
  const bool from_credit = input.credit_id.has_value();
  const std::int64_t source_id = from_credit ? *input.credit_id : *input.payment_id;
  BEX_ASSIGN(auto source, conn.query(from_credit ? "SELECT customer_id FROM invoices WHERE id = ?1"
                                                 : "SELECT customer_id FROM customer_payments WHERE id = ?1",
                                     source_id));
  BEX_ASSIGN(bool found, source.step());
  if (!found) return invalid("That credit note or payment wasn't found.");
  const std::int64_t customer_id = source.int64(0);
  BEX_ASSIGN(auto customer, customers::get(conn, customer_id));
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, input.date));
  if (!valid_date) return invalid("Enter the date of the refund.");
  BEX_TRY(check_deposit_account(conn, input.account_id));
  if (input.amount_cents < 1) return invalid("Enter the amount refunded.");
  BEX_ASSIGN(auto left, allocations::unapplied(conn, from_credit ? allocations::credit_kind : allocations::payment_kind,
                                               source_id));
  // No value counts as nothing left, so the refund is refused below. With 3000 left, a refund of
  // 3000 passes and one of 3500 doesn't.
  const std::int64_t refundable = left.value_or(0);
  if (input.amount_cents > refundable)
    return invalid("Only " + ledger::format_cents(refundable) + " is left to refund.");
  const std::string reference = text::trim_white_space(input.reference);
  const std::string memo = text::trim_white_space(input.memo);
  BEX_ASSIGN(auto receivable, ledger::account_id_by_number(conn, receivable_number));
  // The mirror of a payment: receivables are debited and the bank or cash account credited, here
  // by the full amount, as a refund has no fee.
  ledger::NewJournalEntry entry{input.date,
                                "Refund to " + customer.name + memo_suffix(reference),
                                {{receivable, customer.name, input.amount_cents, 0},
                                 {input.account_id, memo.empty() ? customer.name : memo, 0, input.amount_cents}}};
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, source::customer_refund, std::nullopt));
  BEX_TRY(
      conn.execute("INSERT INTO customer_payments (customer_id, date, account_id, reference, memo, amount_cents, "
                   "journal_entry_id, is_refund) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)",
                   customer_id, input.date, input.account_id, reference, memo, input.amount_cents, entry_id));
  const std::int64_t refund_id = conn.last_insert_rowid();
  BEX_TRY(link_entry(conn, entry_id, refund_id));
  // Comes last because it needs the refund's id. It sets the refund against its source, so that
  // the amount no longer counts as left there.
  BEX_TRY(allocations::apply(conn, input.date, from_credit, source_id, true, refund_id, input.amount_cents));
  return refund_id;
}

// Payments and refunds are voided alike: nothing applied is checked, so a void reopens what a
// payment paid, or gives a refund's amount back to what it came from.
constexpr ledger::PostedDocument payment_document{"customer_payments", source::customer_payment_void,
                                                  "Payment not found.", "This has already been voided."};

// The order is that of the invoice query in get: id, number, date, amount applied.
PaidInvoice paid_invoice_from_row(const db::Statement& row) {
  return {row.int64(0), row.optional_text(1), row.text(2), row.int64(3)};
}

// Starts from this payment's allocations but compares the invoice total with what has been applied
// from any source. For a total of 10000 with 6000 paid before, a payment of 4000 gives the link
// and one of 3000 doesn't.
Result<std::vector<std::string>> paid_up_links(db::Connection& conn, std::int64_t payment_id) {
  BEX_ASSIGN(auto rows,
             conn.query("SELECT i.stripe_link_id FROM ar_allocations a JOIN invoices i ON i.id = a.invoice_id "
                        "WHERE a.payment_id = ?1 AND i.stripe_link_id IS NOT NULL AND i.total_cents = "
                        "(SELECT COALESCE(SUM(e.amount_cents), 0) FROM effective_ar_allocations e "
                        "WHERE e.invoice_id = i.id) ORDER BY a.id",
                        payment_id));
  return rows.collect([](const db::Statement& row) { return row.text(0); });
}

}  // namespace

// Serves payments and refunds alike. An inactive account is reported before its type is looked at.
// Of the active ones, assets and liabilities pass, except receivables, which is already the other
// side of the entry.
Status check_deposit_account(db::Connection& conn, std::int64_t account_id) {
  constexpr std::string_view choose = "Choose the bank or cash account the money went into.";
  BEX_ASSIGN(auto row, conn.query("SELECT number, type, is_active FROM accounts WHERE id = ?1", account_id));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return invalid(choose);
  if (!row.boolean(2)) return invalid("That account is inactive.");
  const std::string type = row.text(1);
  if (row.text(0) == receivable_number || (type != "asset" && type != "liability")) return invalid(choose);
  return {};
}

// The checks stand before the first insert, so refused input leaves nothing written. A failure
// after that point relies on the caller's rollback.
Result<std::int64_t> create_in(db::Connection& conn, const PaymentInput& input, std::optional<Fee> fee,
                               std::optional<std::string> stripe_session_id) {
  BEX_ASSIGN(auto customer, customers::get(conn, input.customer_id));
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, input.date));
  if (!valid_date) return invalid("Enter the date of the payment.");
  BEX_TRY(check_deposit_account(conn, input.account_id));
  BEX_ASSIGN(auto checked, check_allocations(conn, input, customer.name));
  const auto& [kept, applied] = checked;
  // A given amount may exceed what is applied: 10000 received with 7000 allocated leaves 3000
  // unapplied for later use or refund. With no amount and no allocations this is 0, which is
  // refused.
  const std::int64_t amount = input.amount_cents.value_or(applied);
  if (amount <= 0) return invalid("Enter how much was received, or how much is being paid on at least one invoice.");
  if (applied > amount)
    return invalid("The amounts applied add up to " + ledger::format_cents(applied) + ", more than the payment of " +
                   ledger::format_cents(amount) + ".");
  const std::int64_t fee_cents = fee ? fee->cents : 0;
  // A fee of 0 is allowed, but one equal to the payment is not, so the deposit line is at least
  // one cent.
  if (fee_cents < 0 || fee_cents >= amount) return invalid("The fee must be less than the payment.");
  const std::string reference = text::trim_white_space(input.reference);
  const std::string memo = text::trim_white_space(input.memo);
  BEX_ASSIGN(auto receivable, ledger::account_id_by_number(conn, receivable_number));

  // Receivables are credited with the full payment although less reaches the bank: 10000 with a
  // fee of 320 debits 9680 to the deposit account and 320 to the fee account. A zero fee adds no
  // line.
  ledger::NewJournalEntry entry{input.date, "Payment from " + customer.name + memo_suffix(reference), {}};
  entry.lines.push_back({input.account_id, memo.empty() ? customer.name : memo, amount - fee_cents, 0});
  if (fee && fee->cents > 0) entry.lines.push_back({fee->account_id, "Payment processing fee", fee->cents, 0});
  entry.lines.push_back({receivable, customer.name, 0, amount});
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, source::customer_payment, std::nullopt));

  // A fee of 0 still records its account on the row; without a fee the column is NULL.
  std::optional<std::int64_t> fee_account;
  if (fee) fee_account = fee->account_id;
  BEX_TRY(
      conn.execute("INSERT INTO customer_payments (customer_id, date, account_id, reference, memo, amount_cents, "
                   "fee_cents, fee_account_id, stripe_session_id, journal_entry_id) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                   input.customer_id, input.date, input.account_id, reference, memo, amount, fee_cents, fee_account,
                   stripe_session_id, entry_id));
  const std::int64_t payment_id = conn.last_insert_rowid();
  BEX_TRY(link_entry(conn, entry_id, payment_id));
  // Only the kept allocations are written, dated as the payment. One prepared statement serves
  // them, so each pass resets it before binding.
  BEX_ASSIGN(auto insert, conn.prepare("INSERT INTO ar_allocations (date, payment_id, invoice_id, amount_cents) "
                                       "VALUES (?1, ?2, ?3, ?4)"));
  for (const auto& allocation : kept) {
    BEX_TRY(insert.reset());
    BEX_TRY(insert.bind_all(input.date, payment_id, allocation.invoice_id, allocation.amount_cents));
    BEX_TRY(insert.run());
  }
  return payment_id;
}

Result<std::int64_t> create(db::Connection& conn, const PaymentInput& input) {
  return db::in_transaction(conn, [&](db::Connection& c) { return create_in(c, input, std::nullopt, std::nullopt); });
}

Result<std::int64_t> create_refund(db::Connection& conn, const RefundInput& input) {
  // The two flags are equal when both ids are given or neither is, and both cases are refused.
  if (input.credit_id.has_value() == input.payment_id.has_value())
    return invalid("Choose the credit note or payment being refunded.");
  return db::in_transaction(conn, [&](db::Connection& c) { return refund_in(c, input); });
}

Status void_payment(db::Connection& conn, std::int64_t id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return ledger::void_document_in(c, payment_document, id); });
}

// The braces fill the first ten fields in the order of declaration, matching columns 0 to 9. The
// rest are set by name because their columns come in another order. A voided row shows nothing
// unapplied, whatever column 10 says.
Payment payment_from_row(const db::Statement& row) {
  Payment out{row.int64(0), row.int64(1), row.text(2), row.text(3),  row.int64(4),
              row.text(5),  row.text(6),  row.text(7), row.int64(8), row.int64(9)};
  out.status = row.text(12);
  out.unapplied_cents = out.status == "posted" ? row.int64(10) : 0;
  out.from_stripe = row.boolean(11);
  out.journal_entry_id = row.int64(13);
  out.is_refund = row.boolean(14);
  return out;
}

Result<PaymentDetail> get(db::Connection& conn, std::int64_t id) {
  PaymentDetail detail;
  {
    // The block ends this statement before the queries below start.
    BEX_ASSIGN(auto row, conn.query(payment_select("WHERE p.id = ?1"), id));
    BEX_ASSIGN(bool found, row.step());
    if (!found) return invalid("Payment not found.");
    detail.payment = payment_from_row(row);
  }
  BEX_ASSIGN(auto invoices, conn.query("SELECT i.id, i.invoice_number, i.invoice_date, a.amount_cents "
                                       "FROM effective_ar_allocations a JOIN invoices i ON i.id = a.invoice_id "
                                       "WHERE a.payment_id = ?1 ORDER BY i.invoice_date, i.id",
                                       id));
  BEX_ASSIGN(detail.invoices, invoices.collect(paid_invoice_from_row));
  // Payments and refunds share one table and one id sequence, so the row's own flag decides which
  // side of the allocations is searched.
  BEX_ASSIGN(detail.applications,
             allocations::for_document(
                 conn, detail.payment.is_refund ? allocations::refund_kind : allocations::payment_kind, id));
  return detail;
}

Result<std::vector<Payment>> list(db::Connection& conn, std::optional<std::int64_t> customer_id) {
  // Without a customer ?1 is bound as NULL, which makes the first test true for each row. Ids
  // break ties between payments of one date, newest first.
  BEX_ASSIGN(auto rows,
             conn.query(payment_select("WHERE ?1 IS NULL OR p.customer_id = ?1 ORDER BY p.date DESC, p.id DESC"),
                        customer_id));
  return rows.collect(payment_from_row);
}

std::vector<std::string> links_paid_up_by(db::Connection& conn, std::int64_t payment_id) {
  auto links = paid_up_links(conn, payment_id);
  return links ? std::move(*links) : std::vector<std::string>();
}

}  // namespace sales::payments
