/*
 * Reads and changes the single settings row, the one with id 1, and hands out document numbers
 * from it. save checks its input, writes the row and returns what get then reads; the two take
 * functions run one shared loop, each with its own Series of statements. The counter that save
 * sets is the same one take_invoice_number advances, so a counter set back is harmless to
 * uniqueness: numbers already on file are skipped. No transaction is opened here.
 */
#include "sales/settings.hpp"

#include <limits>
#include <string_view>

#include "sales/stripe_seal.hpp"
#include "text/unicode.hpp"

namespace sales::settings {
namespace {

// Counted in code points, not bytes, so accented letters cost no more than plain ones. The message
// in save spells out the same 12.
constexpr std::size_t prefix_limit = 12;

// No account is a valid choice and passes. A missing account and an inactive one get the same
// refusal, and found is tested first so that no column is read without a row.
Status check_stripe_account(db::Connection& conn, std::optional<std::int64_t> account_id) {
  if (!account_id) return {};
  BEX_ASSIGN(auto row, conn.query("SELECT is_active FROM accounts WHERE id = ?1", *account_id));
  BEX_ASSIGN(bool found, row.step());
  if (!found || !row.boolean(0)) return invalid("Choose active accounts for Stripe payments and fees.");
  return {};
}

// Keys are plain ASCII, so the last four characters are the last four bytes.
std::optional<std::string> key_hint(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  // A key ending in wxyz gives "…wxyz". The length test matters because size() - 4 is unsigned and
  // would wrap for a shorter key.
  return "\u2026" + (key->size() < 4 ? *key : key->substr(key->size() - 4));
}

// What differs between the two number series. read_sql must give the prefix in column 0 and the
// counter in column 1, and write_sql must take the new counter as ?1, because take_number relies
// on those places.
struct Series {
  std::string_view read_sql;
  std::string_view write_sql;
  std::string_view too_large;
};

constexpr Series invoice_series{"SELECT number_prefix, next_number FROM invoice_settings WHERE id = 1",
                                "UPDATE invoice_settings SET next_number = ?1 WHERE id = 1",
                                "The next invoice number is too large. Set a smaller one under Settings > Invoicing."};
// get and save don't touch these two columns; in this file only take_number moves the credit
// counter.
constexpr Series credit_series{"SELECT credit_prefix, credit_next_number FROM invoice_settings WHERE id = 1",
                               "UPDATE invoice_settings SET credit_next_number = ?1 WHERE id = 1",
                               "The next credit note number is too large."};

// Both series are tested against every number on file, whatever its series; the counter is
// written once, after a free number is found. A counter at the top of the 64-bit range can't
// move past its number, so it is refused rather than wrapped.
Result<std::string> take_number(db::Connection& conn, const Series& series) {
  BEX_ASSIGN(auto head, conn.query(series.read_sql));
  BEX_ASSIGN(bool found, head.step());
  if (!found) return fail(db::Connection::no_rows());
  const std::string prefix = head.text(0);
  std::int64_t next = head.int64(1);
  BEX_ASSIGN(auto used, conn.prepare("SELECT EXISTS (SELECT 1 FROM invoices WHERE invoice_number = ?1)"));
  // With prefix "INV-", a counter of 7, and INV-7 and INV-8 on file, the third round finds INV-9
  // free, stores 10 and returns INV-9.
  for (;;) {
    std::string candidate = prefix + std::to_string(next);
    if (next == std::numeric_limits<std::int64_t>::max()) return invalid(series.too_large);
    ++next;
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes first in each round.
    BEX_TRY(used.reset());
    BEX_TRY(used.bind(1, candidate));
    BEX_ASSIGN(bool row, used.step());
    // SELECT EXISTS yields a row whether or not the number is taken, so a missing row is a failure
    // and not a free number.
    if (!row) return fail(db::Connection::no_rows());
    if (used.boolean(0)) continue;
    BEX_TRY(conn.execute(series.write_sql, next));
    return candidate;
  }
}

}  // namespace

// The column indexes below follow the order of this SELECT; a column added in the middle shifts
// those after it.
Result<InvoiceSettings> get(db::Connection& conn) {
  BEX_ASSIGN(auto row, conn.query("SELECT number_prefix, next_number, footer, stripe_key, stripe_auto_link, "
                                  "stripe_account_id, stripe_fee_account_id FROM invoice_settings WHERE id = 1"));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return fail(db::Connection::no_rows());
  // The hint and the test flag come from the unsealed key; one that can't be read counts as none.
  std::optional<std::string> key;
  if (auto stored = row.optional_text(3)) key = stripe::unseal_key(*stored);
  return InvoiceSettings{row.text(0),
                         row.int64(1),
                         row.text(2),
                         key_hint(key),
                         key && key->find("_test_") != std::string::npos,
                         row.boolean(4),
                         row.optional_int64(5),
                         row.optional_int64(6)};
}

Result<InvoiceSettings> save(db::Connection& conn, const InvoiceSettingsInput& input) {
  // The limit applies after trimming, so spaces around a prefix don't count towards the 12.
  const auto prefix = text::trim_white_space(input.number_prefix);
  if (text::code_point_count(prefix) > prefix_limit)
    return invalid("Keep the invoice number prefix to 12 characters or fewer.");
  if (input.next_number <= 0) return invalid("The next invoice number must be a whole number above zero.");
  // Both accounts are checked before the UPDATE, so a refusal leaves the row as it was.
  BEX_TRY(check_stripe_account(conn, input.stripe_account_id));
  BEX_TRY(check_stripe_account(conn, input.stripe_fee_account_id));
  const auto footer = text::trim_white_space(input.footer);
  // The stored Stripe key isn't among these columns, so saving the other settings leaves it alone.
  BEX_TRY(conn.execute(
      "UPDATE invoice_settings SET number_prefix = ?1, next_number = ?2, footer = ?3, "
      "stripe_auto_link = ?4, stripe_account_id = ?5, stripe_fee_account_id = ?6 WHERE id = 1",
      prefix, input.next_number, footer, input.stripe_auto_link, input.stripe_account_id, input.stripe_fee_account_id));
  return get(conn);
}

Result<std::string> take_invoice_number(db::Connection& conn) { return take_number(conn, invoice_series); }
Result<std::string> take_credit_number(db::Connection& conn) { return take_number(conn, credit_series); }

}  // namespace sales::settings
