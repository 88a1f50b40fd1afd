/*
 * Keeps the company's Stripe key and its two posting accounts in the invoice_settings row with id
 * 1. set_stripe_key seals the key before writing it and, in the same transaction, lets
 * choose_accounts fill in accounts that are still unset. stripe_setup goes the other way: it
 * unseals the key through stripe_key and gives an answer only when the key and both accounts are
 * there.
 */
#include "sales/stripe_settings.hpp"

#include "db/sqlite.hpp"
#include "ledger/accounts.hpp"
#include "sales/stripe_seal.hpp"

namespace sales::settings {
namespace {

constexpr std::string_view clearing_number = "1050";
constexpr std::string_view fee_number = "6160";

struct ChosenAccounts {
  std::optional<std::int64_t> deposit;
  std::optional<std::int64_t> fee;
};

Result<ChosenAccounts> chosen_accounts(db::Connection& conn) {
  BEX_ASSIGN(auto row,
             conn.query("SELECT stripe_account_id, stripe_fee_account_id FROM invoice_settings WHERE id = 1"));
  BEX_ASSIGN(bool found, row.step());
  // A missing settings row is an error, unlike a row whose accounts are null, which comes back as
  // two empty options.
  if (!found) return fail(db::Connection::no_rows());
  return ChosenAccounts{row.optional_int64(0), row.optional_int64(1)};
}

// Account 1050 whatever its type and state, or a new asset account "Stripe Clearing".
Result<std::int64_t> clearing_account(db::Connection& conn) {
  BEX_ASSIGN(auto row, conn.query("SELECT id FROM accounts WHERE number = ?1", clearing_number));
  BEX_ASSIGN(bool found, row.step());
  if (found) return row.int64(0);
  BEX_TRY(conn.execute("INSERT INTO accounts (number, name, type) VALUES (?1, ?2, 'asset')", clearing_number,
                       std::string_view("Stripe Clearing")));
  return conn.last_insert_rowid();
}

Status choose_accounts(db::Connection& conn) {
  BEX_ASSIGN(auto chosen, chosen_accounts(conn));
  // Each account is checked on its own, so one that is already chosen stays when the other is
  // filled in.
  if (!chosen.deposit) {
    BEX_ASSIGN(auto id, clearing_account(conn));
    BEX_TRY(conn.execute("UPDATE invoice_settings SET stripe_account_id = ?1 WHERE id = 1", id));
  }
  if (!chosen.fee) {
    std::optional<std::int64_t> fee;
    // A failed lookup of 6160 isn't an error here: fee stays empty, the key is still saved, and
    // stripe_setup asks for the account later. Unlike 1050, this account isn't created.
    if (auto found = ledger::account_id_by_number(conn, fee_number)) fee = *found;
    BEX_TRY(conn.execute("UPDATE invoice_settings SET stripe_fee_account_id = ?1 WHERE id = 1", fee));
  }
  return {};
}

}  // namespace

Result<std::string> stripe_key(db::Connection& conn) {
  BEX_ASSIGN(auto stored, conn.query_optional_text("SELECT stripe_key FROM invoice_settings WHERE id = 1"));
  if (!stored) return invalid("Connect your Stripe account under Settings > Invoicing first.");
  auto key = stripe::unseal_key(*stored);
  if (!key)
    return invalid(
        "The Stripe key saved in this company file can't be read. Enter it again under Settings > Invoicing.");
  return std::move(*key);
}

Result<StripeSetup> stripe_setup(db::Connection& conn) {
  BEX_ASSIGN(auto key, stripe_key(conn));
  BEX_ASSIGN(auto chosen, chosen_accounts(conn));
  if (!chosen.deposit || !chosen.fee)
    return invalid("Choose the accounts for Stripe payments and fees under Settings > Invoicing.");
  return StripeSetup{std::move(key), *chosen.deposit, *chosen.fee};
}

Result<InvoiceSettings> set_stripe_key(db::Connection& conn, const std::optional<std::string>& key) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<InvoiceSettings> {
    // Without a key, sealed stays none and the UPDATE clears the column; the chosen accounts are
    // left as they are.
    std::optional<std::string> sealed;
    if (key) sealed = stripe::seal_key(*key);
    BEX_TRY(c.execute("UPDATE invoice_settings SET stripe_key = ?1 WHERE id = 1", sealed));
    if (key) BEX_TRY(choose_accounts(c));
    return get(c);
  });
}

}  // namespace sales::settings
