/*
 * Enters a batch of opening balances as posted invoices, each with one line and one journal entry.
 * The batch is checked and its statements prepared once; then each row is checked, inserted,
 * numbered, entered in the ledger and marked posted, in that order. Rows are written as the loop
 * reaches them, so a mistake in a later row is found after earlier ones are in the database, and
 * only a rollback takes those out again.
 */
#include "sales/opening.hpp"

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "sales/customers.hpp"
#include "text/unicode.hpp"

namespace sales::invoices {
namespace {

// The row number counts from 1, as the caller passes the index plus one.
Error on_row(std::size_t row, std::string_view sentence) {
  return Error::invalid("Row " + std::to_string(row) + ": " + std::string(sentence));
}

// The statements of one row, prepared once for the batch.
struct Writes {
  db::Statement insert_invoice;
  db::Statement insert_line;
  db::Statement number_used;
  db::Statement post;
};

Result<Writes> prepare(db::Connection& conn) {
  Writes out;
  // Neither status nor number is set here; both come with the post statement, once the journal
  // entry exists.
  BEX_ASSIGN(out.insert_invoice,
             conn.prepare("INSERT INTO invoices (customer_id, invoice_date, due_date, memo, tax_cents, total_cents, "
                          "is_opening) VALUES (?1, ?2, ?3, 'Opening balance', 0, ?4, 1)"));
  // ?3 fills both the unit price and the line amount, and the tax is 0, so the line agrees with
  // the invoice total.
  BEX_ASSIGN(out.insert_line,
             conn.prepare("INSERT INTO invoice_lines (invoice_id, account_id, description, quantity, unit_price_cents, "
                          "amount_cents, tax_cents) VALUES (?1, ?2, 'Opening balance', 100, ?3, ?3, 0)"));
  // No filter on status or kind: a voided invoice or a credit note keeps its number taken too.
  BEX_ASSIGN(out.number_used, conn.prepare("SELECT count(*) FROM invoices WHERE invoice_number = ?1"));
  BEX_ASSIGN(out.post, conn.prepare("UPDATE invoices SET status = 'posted', invoice_number = ?1, journal_entry_id = ?2 "
                                    "WHERE id = ?3"));
  return out;
}

// For statements that give no rows. SQLite refuses new bindings on a statement that has been
// stepped and not reset, so the reset comes first.
template <class... Ts>
Status run(db::Statement& statement, const Ts&... values) {
  BEX_TRY(statement.reset());
  BEX_TRY(statement.bind_all(values...));
  return statement.run();
}

Result<std::int64_t> create_row(db::Connection& conn, Writes& writes, std::int64_t receivable, std::int64_t account_id,
                                const OpeningBalance& entry, std::size_t row) {
  auto customer = customers::get(conn, entry.customer_id);
  if (!customer) {
    // Only a missing customer is the user's mistake; a failing read is passed on as it is.
    if (customer.error().kind() == Error::Kind::Invalid) return fail(on_row(row, "choose the customer."));
    return fail(std::move(customer).error());
  }
  BEX_ASSIGN(bool invoice_date_valid, db::is_valid_date(conn, entry.invoice_date));
  // The due date is looked at only when the invoice date is valid, so this one flag stands for
  // both.
  BEX_ASSIGN(bool due_date_valid, invoice_date_valid ? db::is_valid_date(conn, entry.due_date) : Result<bool>(false));
  if (!due_date_valid) return fail(on_row(row, "enter the invoice and due dates."));
  // Compared as text, which gives date order for dates written year first. Equal dates pass.
  if (entry.due_date < entry.invoice_date) return fail(on_row(row, "the due date can't be before the invoice date."));
  if (entry.amount_cents < 1)
    return fail(on_row(row, "enter the amount owed. Record money you owe a customer as a payment received instead."));

  BEX_TRY(run(writes.insert_invoice, entry.customer_id, entry.invoice_date, entry.due_date, entry.amount_cents));
  // Read before the line is inserted, because that insert changes the last rowid.
  const std::int64_t invoice_id = conn.last_insert_rowid();
  BEX_TRY(run(writes.insert_line, invoice_id, account_id, entry.amount_cents));

  std::string number = entry.invoice_number ? text::trim_white_space(*entry.invoice_number) : std::string();
  // The fallback number needs the row's id, which is why the invoice is inserted before it is
  // numbered: id 57 gives "OPEN-57".
  if (number.empty()) number = "OPEN-" + std::to_string(invoice_id);
  BEX_TRY(writes.number_used.reset());
  BEX_TRY(writes.number_used.bind_all(number));
  // The new row has no number yet and so doesn't count itself. An earlier row of the same batch is
  // already numbered, so a number repeated within the batch is caught here as well.
  BEX_ASSIGN(bool counted, writes.number_used.step());
  if (counted && writes.number_used.int64(0) > 0)
    return fail(on_row(row, "invoice number " + number + " is already used."));

  // An amount of 12500 debits receivables and credits the other account by 12500, dated as the
  // invoice.
  ledger::NewJournalEntry journal{
      entry.invoice_date,
      "Opening balance: invoice " + number + " to " + customer->name,
      {{receivable, customer->name, entry.amount_cents, 0}, {account_id, customer->name, 0, entry.amount_cents}}};
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, journal, source::invoice, invoice_id));
  BEX_TRY(run(writes.post, number, entry_id, invoice_id));
  return invoice_id;
}

}  // namespace

Result<std::vector<std::int64_t>> create_opening_in(db::Connection& conn, std::int64_t account_id,
                                                    const std::vector<OpeningBalance>& entries) {
  if (entries.empty()) return invalid("Enter at least one opening balance.");
  BEX_ASSIGN(auto receivable, ledger::account_id_by_number(conn, "1100"));
  BEX_ASSIGN(auto account, conn.query("SELECT is_active FROM accounts WHERE id = ?1", account_id));
  BEX_ASSIGN(bool found, account.step());
  // The test for a found row comes first, as there is no column to read without one. Receivables
  // can't be the other side, since the entry would then cancel itself out.
  if (!found || account_id == receivable || !account.boolean(0))
    return invalid("Choose the account for the other side, usually Opening Balance Equity.");
  BEX_ASSIGN(auto writes, prepare(conn));
  std::vector<std::int64_t> ids;
  ids.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    BEX_ASSIGN(auto id, create_row(conn, writes, receivable, account_id, entries[i], i + 1));
    ids.push_back(id);
  }
  return ids;
}

Result<std::vector<std::int64_t>> create_opening(db::Connection& conn, std::int64_t account_id,
                                                 const std::vector<OpeningBalance>& entries) {
  return db::in_transaction(conn, [&](db::Connection& c) { return create_opening_in(c, account_id, entries); });
}

}  // namespace sales::invoices
