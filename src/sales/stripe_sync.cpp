/*
 * Turns paid Stripe checkout sessions into customer payments on invoices. links_to_check picks the
 * invoices whose payment links are worth asking about, completed_payments fetches a link's paid
 * sessions and their fees without using the database, and record writes them for one invoice. Each
 * session's id is stored with its payment, which is how a later run knows to pass it over.
 * SyncResult gathers the counts and messages across the calls to record.
 */
#include "sales/stripe_sync.hpp"

#include <algorithm>
#include <limits>

#include "json/write.hpp"
#include "money.hpp"
#include "sales/payments.hpp"
#include "sales/stripe.hpp"
#include "text/unicode.hpp"

namespace sales::stripe {
namespace {

// A JSON integer that fits a signed 64-bit value.
std::optional<std::int64_t> int64_of(const Json& value) {
  // Tested first because is_number_integer is true for unsigned values too. A value of
  // 9223372036854775808, one past the signed limit, gives none here instead of turning negative; a
  // number with a fraction part, even 12.0, falls through to none.
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

const Json* member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool is_string(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// The session's day on this computer's clock, never before the invoice it pays.
Result<std::string> payment_date(db::Connection& conn, std::int64_t created, const std::string& invoice_date) {
  BEX_ASSIGN(auto day, conn.query_optional_text("SELECT date(?1, 'unixepoch', 'localtime')", created));
  if (!day) return invalid("Stripe sent a payment this program couldn't read.");
  // Dates written YYYY-MM-DD sort as text in calendar order, so max picks the later day: a session
  // of 2025-03-09 for an invoice dated 2025-03-10 is recorded on 2025-03-10.
  return std::max(*day, invoice_date);
}

Status record_in(db::Connection& conn, const settings::StripeSetup& setup, std::int64_t invoice_id,
                 const std::vector<StripePayment>& payments, SyncResult& result) {
  BEX_ASSIGN(auto recorded_already, conn.prepare("SELECT EXISTS (SELECT 1 FROM customer_payments "
                                                 "WHERE stripe_session_id = ?1)"));
  for (const auto& payment : payments) {
    BEX_TRY(recorded_already.reset());
    BEX_TRY(recorded_already.bind(1, payment.id));
    BEX_ASSIGN(bool row, recorded_already.step());
    // SELECT EXISTS yields a row whether or not the session is known, so no row at all means the
    // query itself went wrong.
    if (!row) return fail(db::Connection::no_rows());
    if (recorded_already.boolean(0)) continue;
    // Read again for each payment, because one recorded earlier in this loop can change what is
    // still open.
    BEX_ASSIGN(auto found, payments::open_invoice(conn, invoice_id));
    if (!found) return invalid("Invoice not found.");
    const auto& invoice = *found;
    if (payment.currency != "cad") {
      result.skipped.push_back("Invoice " + invoice.number + ": a payment in " + text::upper_full(payment.currency) +
                               " needs to be entered by hand.");
      continue;
    }
    // Nothing is stored for a skipped session, so a later run meets it again and records it once
    // the fee is known.
    if (!payment.fee) {
      result.skipped.push_back("Invoice " + invoice.number +
                               ": Stripe hasn't worked out its fee yet. Check again later.");
      continue;
    }
    BEX_ASSIGN(auto date, payment_date(conn, payment.created, invoice.date));
    payments::PaymentInput input;
    input.customer_id = invoice.customer_id;
    input.date = date;
    input.account_id = setup.account_id;
    input.amount_cents = payment.amount_total;
    input.reference = "Stripe";
    input.memo = "Stripe payment for invoice " + invoice.number;
    // Allocates no more than is open: 12000 paid on an invoice with 10000 open allocates 10000,
    // while amount_cents keeps the full 12000.
    input.allocations = {{invoice_id, std::min(payment.amount_total, invoice.open_cents)}};
    BEX_TRY(payments::create_in(conn, input, payments::Fee{*payment.fee, setup.fee_account_id}, payment.id));
    ++result.recorded;
    BEX_ASSIGN(result.total_cents, money::add(result.total_cents, payment.amount_total));
  }
  return {};
}

}  // namespace

Json to_json(const SyncResult& result) {
  return json_write::Record(3)
      .add("recorded", result.recorded)
      .add("totalCents", result.total_cents)
      .add("skipped", result.skipped);
}

Result<std::vector<LinkToCheck>> links_to_check(db::Connection& conn) {
  // SUM is null for an invoice without allocations, and a comparison with null would drop it from
  // the list, hence the COALESCE to 0.
  BEX_ASSIGN(auto rows, conn.query("SELECT i.id, i.stripe_link_id FROM invoices i "
                                   "WHERE i.stripe_link_id IS NOT NULL AND i.status = 'posted' "
                                   "AND i.voided_at IS NULL AND i.is_credit = 0 AND i.total_cents > "
                                   "COALESCE((SELECT SUM(amount_cents) FROM effective_ar_allocations "
                                   "WHERE invoice_id = i.id), 0)"));
  return rows.collect([](const db::Statement& row) { return LinkToCheck{row.int64(0), row.text(1)}; });
}

Result<std::vector<StripePayment>> completed_payments(std::string_view key, std::string_view link_id) {
  BEX_ASSIGN(auto listing,
             get(key, "/checkout/sessions?payment_link=" + id_part(link_id) + "&status=complete&limit=100"));
  std::vector<StripePayment> out;
  const Json* sessions = member(listing, "data");
  if (!sessions || !sessions->is_array()) return out;
  for (const auto& session : *sessions) {
    if (!is_string(member(session, "payment_status"), "paid")) continue;
    std::optional<std::int64_t> fee;
    if (const Json* intent = member(session, "payment_intent"); intent && intent->is_string()) {
      // The expand parameter makes Stripe send the charge and its balance transaction as objects.
      // Without it they are only ids, in which parse_fee finds no fee.
      BEX_ASSIGN(auto answer, get(key, "/payment_intents/" + id_part(intent->get_ref<const std::string&>()) +
                                           "?expand[]=latest_charge.balance_transaction"));
      fee = parse_fee(answer);
    }
    // One session that can't be read fails the whole list, so the caller gets either every paid
    // session of the page or an error.
    BEX_ASSIGN(auto payment, parse_session(session, fee));
    out.push_back(std::move(payment));
  }
  return out;
}

Result<StripePayment> parse_session(const Json& session, std::optional<std::int64_t> fee) {
  const Json* id = member(session, "id");
  const Json* created = member(session, "created");
  const Json* amount = member(session, "amount_total");
  std::optional<std::int64_t> created_at, amount_total;
  if (created) created_at = int64_of(*created);
  if (amount) amount_total = int64_of(*amount);
  if (!id || !id->is_string() || !created_at || !amount_total)
    return invalid("Stripe sent a payment this program couldn't read.");
  const Json* currency = member(session, "currency");
  return StripePayment{id->get<std::string>(), *created_at, *amount_total,
                       currency && currency->is_string() ? currency->get<std::string>() : "cad", fee};
}

std::optional<std::int64_t> parse_fee(const Json& intent) {
  const Json* charge = member(intent, "latest_charge");
  const Json* balance = charge ? member(*charge, "balance_transaction") : nullptr;
  if (!balance || !is_string(member(*balance, "currency"), "cad")) return std::nullopt;
  const Json* fee = member(*balance, "fee");
  return fee ? int64_of(*fee) : std::nullopt;
}

Status record(db::Connection& conn, const settings::StripeSetup& setup, std::int64_t invoice_id,
              const std::vector<StripePayment>& payments, SyncResult& result) {
  // record_in adds to the counts and messages as it goes, so it works on a copy. If a later
  // payment fails, the rollback undoes the earlier ones and result still matches the database.
  SyncResult grown = result;
  BEX_TRY(
      db::in_transaction(conn, [&](db::Connection& c) { return record_in(c, setup, invoice_id, payments, grown); }));
  result = std::move(grown);
  return {};
}

}  // namespace sales::stripe
