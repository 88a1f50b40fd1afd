#include "sales/allocations.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "ledger/format.hpp"
#include "money.hpp"

namespace sales::allocations {
namespace {

// How a kind of document is stored and named.
struct Kind {
  std::string_view word;
  bool on_invoices;  // a row of invoices, else of customer_payments
  bool flag;         // is_credit or is_refund
  std::string_view message_word;
  std::string_view label_word;
};

constexpr Kind kinds[] = {
    {payment_kind, false, false, "payment", "Payment"},
    {credit_kind, true, true, "credit note", "Credit note"},
    {invoice_kind, true, false, "invoice", "Invoice"},
    {refund_kind, false, true, "refund", "Refund"},
};

Result<const Kind*> find_kind(std::string_view word) {
  for (const auto& kind : kinds)
    if (kind.word == word) return &kind;
  return invalid("Unknown document type.");
}

const Kind& source_kind(bool is_credit) { return is_credit ? kinds[1] : kinds[0]; }
const Kind& target_kind(bool is_refund) { return is_refund ? kinds[3] : kinds[2]; }

// Both document columns of a kind in ar_allocations are summed: a document is only ever on one side.
constexpr std::string_view invoice_left_sql =
    "SELECT i.customer_id, i.invoice_date, i.total_cents, "
    "(SELECT COALESCE(SUM(amount_cents), 0) FROM effective_ar_allocations WHERE invoice_id = i.id OR credit_id = i.id) "
    "FROM invoices i WHERE i.id = ?1 AND i.status = 'posted' AND i.voided_at IS NULL AND i.is_credit = ?2";
constexpr std::string_view payment_left_sql =
    "SELECT p.customer_id, p.date, p.amount_cents, "
    "(SELECT COALESCE(SUM(amount_cents), 0) FROM effective_ar_allocations WHERE payment_id = p.id OR refund_id = p.id) "
    "FROM customer_payments p WHERE p.id = ?1 AND p.voided_at IS NULL AND p.is_refund = ?2";

Result<std::optional<Remaining>> remaining_of(db::Connection& conn, const Kind& kind, std::int64_t id) {
  BEX_ASSIGN(auto row, conn.query(kind.on_invoices ? invoice_left_sql : payment_left_sql, id, kind.flag));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return std::optional<Remaining>();
  BEX_ASSIGN(auto left, money::sub(row.int64(2), row.int64(3)));
  return std::optional<Remaining>(Remaining{row.int64(0), row.text(1), left});
}

std::string not_open(const Kind& kind) {
  return "That " + std::string(kind.message_word) + " isn't posted, or has been voided.";
}

}  // namespace

Result<std::optional<Remaining>> remaining(db::Connection& conn, std::string_view kind, std::int64_t id) {
  BEX_ASSIGN(const Kind* found, find_kind(kind));
  return remaining_of(conn, *found, id);
}

Result<std::optional<std::int64_t>> unapplied(db::Connection& conn, std::string_view kind, std::int64_t id) {
  BEX_ASSIGN(auto left, remaining(conn, kind, id));
  if (!left) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(left->left_cents);
}

Result<std::int64_t> apply(db::Connection& conn, std::string_view date, bool source_is_credit, std::int64_t source_id,
                           bool target_is_refund, std::int64_t target_id, std::int64_t amount_cents) {
  if (amount_cents <= 0) return invalid("Amounts applied must be more than zero.");
  BEX_ASSIGN(bool valid_date, db::is_valid_date(conn, date));
  if (!valid_date) return invalid("Enter the date it was applied.");
  const Kind& source = source_kind(source_is_credit);
  const Kind& target = target_kind(target_is_refund);
  BEX_ASSIGN(auto from, remaining_of(conn, source, source_id));
  if (!from) return invalid(not_open(source));
  BEX_ASSIGN(auto to, remaining_of(conn, target, target_id));
  if (!to) return invalid(not_open(target));
  if (from->customer_id != to->customer_id)
    return invalid("The " + std::string(target.message_word) + " is for a different customer.");
  const std::string& later = std::max(from->date, to->date);
  if (date < std::string_view(later))
    return invalid("It can't be applied before " + later + ", the later of the two dates.");
  if (amount_cents > to->left_cents)
    return invalid("That's more than the " + ledger::format_cents(to->left_cents) + " still open on the " +
                   std::string(target.message_word) + ".");
  if (amount_cents > from->left_cents)
    return invalid("That's more than the " + ledger::format_cents(from->left_cents) + " left on the " +
                   std::string(source.message_word) + ".");
  std::optional<std::int64_t> none;
  BEX_TRY(
      conn.execute("INSERT INTO ar_allocations (date, payment_id, credit_id, invoice_id, refund_id, amount_cents) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   date, source_is_credit ? none : source_id, source_is_credit ? source_id : none,
                   target_is_refund ? none : target_id, target_is_refund ? target_id : none, amount_cents));
  return conn.last_insert_rowid();
}

Status apply_to_invoices(db::Connection& conn, const ApplyInput& input) {
  if (input.payment_id.has_value() == input.credit_id.has_value())
    return invalid("Choose the payment or credit note to apply.");
  const bool is_credit = input.credit_id.has_value();
  const std::int64_t source_id = is_credit ? *input.credit_id : *input.payment_id;
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    bool any = false;
    for (const auto& line : input.invoices) {
      if (line.amount_cents == 0) continue;
      any = true;
      BEX_TRY(apply(c, input.date, is_credit, source_id, false, line.invoice_id, line.amount_cents));
    }
    if (!any) return invalid("Enter how much to apply to at least one invoice.");
    return {};
  });
}

Status remove(db::Connection& conn, std::int64_t application_id) {
  BEX_ASSIGN(auto row, conn.query("SELECT refund_id FROM ar_allocations WHERE id = ?1", application_id));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return invalid("That application wasn't found.");
  if (!row.is_null(0)) return invalid("A refund can't be unmatched. Void the refund instead.");
  BEX_TRY(conn.execute("DELETE FROM ar_allocations WHERE id = ?1", application_id));
  return {};
}

Result<std::string> label(db::Connection& conn, std::string_view kind, std::int64_t id) {
  BEX_ASSIGN(const Kind* found, find_kind(kind));
  const std::string word(found->label_word);
  if (found->on_invoices) {
    BEX_ASSIGN(auto row, conn.query("SELECT invoice_number, invoice_date FROM invoices WHERE id = ?1", id));
    BEX_ASSIGN(bool exists, row.step());
    if (!exists) return fail(db::Connection::no_rows());
    if (auto number = row.optional_text(0)) return word + " " + *number;
    return word + " dated " + row.text(1);
  }
  BEX_ASSIGN(auto row, conn.query("SELECT date, reference FROM customer_payments WHERE id = ?1", id));
  BEX_ASSIGN(bool exists, row.step());
  if (!exists) return fail(db::Connection::no_rows());
  auto reference = row.text(1);
  if (reference.empty()) return word + " " + row.text(0);
  return word + " " + row.text(0) + " \u00B7 " + reference;
}

Result<std::vector<Application>> for_document(db::Connection& conn, std::string_view kind, std::int64_t id) {
  BEX_ASSIGN(const Kind* found, find_kind(kind));
  // A source lists its targets, a target its sources.
  const bool is_target = found->word == invoice_kind || found->word == refund_kind;
  std::string column(found->on_invoices ? (found->flag ? "credit_id" : "invoice_id")
                                        : (found->flag ? "refund_id" : "payment_id"));
  const std::string other =
      is_target
          ? "CASE WHEN a.payment_id IS NOT NULL THEN 'payment' ELSE 'credit' END, COALESCE(a.payment_id, a.credit_id)"
          : "CASE WHEN a.invoice_id IS NOT NULL THEN 'invoice' ELSE 'refund' END, COALESCE(a.invoice_id, a.refund_id)";
  BEX_ASSIGN(auto rows, conn.query("SELECT a.id, a.date, a.amount_cents, e.id IS NOT NULL, " + other +
                                       " FROM ar_allocations a LEFT JOIN effective_ar_allocations e ON e.id = a.id "
                                       "WHERE a." +
                                       column + " = ?1 ORDER BY a.date, a.id",
                                   id));
  BEX_ASSIGN(auto out, rows.collect([](const db::Statement& row) {
    return Application{row.int64(0), row.text(1), row.text(4), row.int64(5), {}, row.int64(2), row.boolean(3)};
  }));
  for (auto& application : out) {
    BEX_ASSIGN(application.label, label(conn, application.kind, application.doc_id));
  }
  return out;
}

}  // namespace sales::allocations
