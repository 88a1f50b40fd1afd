/*
 * Takes an invoice or credit note from typed input to a stored draft and, on request, to a posted
 * document with its journal entry. Data moves through check, which works out amounts, tax and
 * totals, then store, which writes the document and its lines, then post, which takes a number,
 * builds the entry and links it. save runs these steps in one transaction, so a refusal at posting
 * also undoes the draft just written. Drafts may be incomplete: missing lines, missing accounts
 * and totals of zero or less are refused only when journal_entry builds the entry.
 */
#include "sales/invoices.hpp"

#include <algorithm>
#include <map>

#include "text/unicode.hpp"
#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "sales/customers.hpp"
#include "sales/settings.hpp"
#include "tax/tax_codes.hpp"

namespace sales::invoices {
namespace {

// A user-facing refusal about one line carries the line's number; other failures pass unchanged.
Error on_line(std::size_t number, Error error) {
  // Only Invalid errors are worded for the user; a database failure keeps its kind and text,
  // without a line number.
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid("Line " + std::to_string(number) + ": " + error.message());
}

// Works for a plain Status as well as for a computed value, so a line's checks and its sums report
// errors in the same form.
template <class T>
Result<T> for_line(std::size_t number, Result<T> result) {
  if (!result) return fail(on_line(number, std::move(result).error()));
  return result;
}

// store replaces the lines of an existing document without looking at its status, so this check
// has to come before it.
Status check_draft(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto row, conn.query("SELECT status FROM invoices WHERE id = ?1", id));
  BEX_ASSIGN(bool found, row.step());
  if (!found) return invalid("Invoice not found.");
  if (row.text(0) != "draft")
    return invalid("This invoice has been posted and can't be changed. Void it and enter it again.");
  return {};
}

// The account may be missing here, since a draft can be saved without one. An account that is
// given is checked on each save, so one made inactive after the draft was written is refused the
// next time.
Result<CheckedLine> check_line(db::Connection& conn, const InvoiceInput& input, const InvoiceLineInput& line,
                               std::size_t number, bool sales_tax_on) {
  CheckedLine out{line.account_id, line.tax_code_id,     std::nullopt, text::trim_white_space(line.description),
                  line.quantity,   line.unit_price_cents};
  if (line.account_id) BEX_TRY(for_line(number, customers::check_line_account(conn, *line.account_id)));
  if (line.quantity < 1) return fail(on_line(number, Error::invalid("the quantity must be more than zero.")));
  // Quantity is in hundredths, hence the division by 100: 1.25 units at 1999 cents is 125 * 1999 /
  // 100 = 2498.75, stored as 2499.
  BEX_ASSIGN(out.amount_cents, for_line(number, money::mul_div_round(line.quantity, line.unit_price_cents, 100)));
  if (line.tax_code_id) {
    if (!sales_tax_on)
      return fail(
          on_line(number, Error::invalid("GST/HST is turned off for this company, so invoices can't charge tax.")));
    BEX_ASSIGN(auto rate, for_line(number, tax::rate_and_account(conn, *line.tax_code_id, input.invoice_date,
                                                                 tax::Side::Collected)));
    // The rate is in hundredths of a percent, and tax is rounded line by line on the rounded
    // amount. At 13 percent, 2499 * 1300 / 10000 = 324.87 gives 325. The document's tax is the sum
    // of these rounded figures, not a rate applied to the total.
    BEX_ASSIGN(out.tax_cents, for_line(number, money::mul_div_round(out.amount_cents, rate.first, 10000)));
    if (out.tax_cents != 0) out.tax_account_id = rate.second;
  }
  return out;
}

struct Checked {
  std::string customer_name;
  std::string due_date;
  std::vector<CheckedLine> lines;
  std::int64_t tax_cents = 0;
  std::int64_t total_cents = 0;
};

Result<Checked> check(db::Connection& conn, const InvoiceInput& input) {
  Checked out;
  if (input.id) BEX_TRY(check_draft(conn, *input.id));
  BEX_ASSIGN(auto customer, customers::get(conn, input.customer_id));
  out.customer_name = customer.name;
  BEX_ASSIGN(bool invoice_date_ok, db::is_valid_date(conn, input.invoice_date));
  if (!invoice_date_ok) return invalid("Enter the invoice date.");
  BEX_ASSIGN(bool due_date_ok, db::is_valid_date(conn, input.due_date));
  if (!due_date_ok) return invalid("Enter the due date.");
  // A credit note falls due on its own date. The typed due date must still be a valid date, but it
  // is then dropped and the comparison below cannot fail.
  out.due_date = input.is_credit ? input.invoice_date : input.due_date;
  if (out.due_date < input.invoice_date) return invalid("The due date can't be before the invoice date.");
  BEX_ASSIGN(auto enabled, modules::enabled(conn));
  const bool sales_tax_on = std::find(enabled.begin(), enabled.end(), "sales_tax") != enabled.end();
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    BEX_ASSIGN(auto line, check_line(conn, input, input.lines[i], i + 1, sales_tax_on));
    out.lines.push_back(std::move(line));
  }
  // The total takes in each amount and its tax, so total less tax is exactly the sum of the line
  // amounts; reading an invoice back relies on this for the subtotal. The sums are checked, so an
  // overflow ends the save with an error.
  money::Sum tax, total;
  for (const auto& line : out.lines) {
    BEX_TRY(tax.add(line.tax_cents));
    BEX_TRY(total.add(line.amount_cents));
    BEX_TRY(total.add(line.tax_cents));
  }
  out.tax_cents = tax.total();
  out.total_cents = total.total();
  return out;
}

// Status is not written here; post changes it afterwards. The lines of an existing draft are
// deleted and inserted again in input order, which is the order reading back shows, as it sorts by
// line id.
Result<std::int64_t> store(db::Connection& conn, const InvoiceInput& input, const Checked& checked) {
  const auto memo = text::trim_white_space(input.memo);
  std::int64_t id = 0;
  if (input.id) {
    id = *input.id;
    BEX_TRY(
        conn.execute("UPDATE invoices SET customer_id = ?1, invoice_date = ?2, due_date = ?3, memo = ?4, "
                     "tax_cents = ?5, total_cents = ?6, is_credit = ?7 WHERE id = ?8",
                     input.customer_id, input.invoice_date, checked.due_date, memo, checked.tax_cents,
                     checked.total_cents, input.is_credit, id));
    BEX_TRY(conn.execute("DELETE FROM invoice_lines WHERE invoice_id = ?1", id));
  } else {
    BEX_TRY(
        conn.execute("INSERT INTO invoices (customer_id, invoice_date, due_date, memo, tax_cents, total_cents, "
                     "is_credit) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                     input.customer_id, input.invoice_date, checked.due_date, memo, checked.tax_cents,
                     checked.total_cents, input.is_credit));
    // Read before the lines go in, because each line insert changes the connection's last row id.
    id = conn.last_insert_rowid();
  }
  BEX_ASSIGN(auto insert, conn.prepare("INSERT INTO invoice_lines (invoice_id, account_id, description, quantity, "
                                       "unit_price_cents, amount_cents, tax_code_id, tax_cents) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
  for (const auto& line : checked.lines) {
    // SQLite refuses to bind to a statement that has been run and not reset, so every round starts
    // with a reset.
    BEX_TRY(insert.reset());
    BEX_TRY(insert.bind_all(id, line.account_id, line.description, line.quantity, line.unit_price_cents,
                            line.amount_cents, line.tax_code_id, line.tax_cents));
    BEX_TRY(insert.run());
  }
  return id;
}

// The order is fixed by what each step needs: the memo contains the number, the journal entry
// refers to the document's id, and the final update stores the id of the entry. All of it runs in
// the transaction opened by save, so when journal_entry refuses, the number taken first is rolled
// back too.
Status post(db::Connection& conn, std::int64_t id, const InvoiceInput& input, const Checked& checked) {
  BEX_ASSIGN(auto number, input.is_credit ? settings::take_credit_number(conn) : settings::take_invoice_number(conn));
  const auto memo = (input.is_credit ? "Credit note " : "Invoice ") + number + " to " + checked.customer_name;
  BEX_ASSIGN(auto entry, journal_entry(conn, input.invoice_date, memo, checked.customer_name, checked.lines,
                                       checked.total_cents, input.is_credit ? -1 : 1));
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, source::invoice, id));
  BEX_TRY(
      conn.execute("UPDATE invoices SET status = 'posted', invoice_number = ?1, journal_entry_id = ?2 WHERE id = ?3",
                   number, entry_id, id));
  return {};
}

// A signed value as a journal line: positive a credit, negative a debit of its magnitude.
Result<ledger::NewJournalLine> signed_line(std::int64_t account_id, std::string description, std::int64_t value) {
  if (value > 0) return ledger::NewJournalLine{account_id, std::move(description), 0, value};
  // Negation is checked, as the lowest 64-bit value has no positive counterpart. Zero would come
  // out as an empty debit line, so callers skip it beforehand.
  BEX_ASSIGN(auto magnitude, money::neg(value));
  return ledger::NewJournalLine{account_id, std::move(description), magnitude, 0};
}

}  // namespace

// Puts the total on 1100 and the lines and taxes on the other side, with sign turning everything
// round for a credit note. For an invoice with lines of 10000 and -2000 cents and 1040 tax, 1100
// is debited 9040, the first line credited 10000, the second debited 2000 and tax credited 1040:
// 11040 on each side. It balances only if total equals the sum of line amounts and taxes, which
// check ensures for post.
Result<ledger::NewJournalEntry> journal_entry(db::Connection& conn, const std::string& date, const std::string& memo,
                                              const std::string& customer_name, const std::vector<CheckedLine>& lines,
                                              std::int64_t total, int sign) {
  if (lines.empty()) return invalid("Add at least one line.");
  if (total <= 0) return invalid("The total must be more than zero.");
  BEX_ASSIGN(auto receivable, ledger::account_id_by_number(conn, "1100"));
  ledger::NewJournalEntry entry{date, memo, {}};
  if (sign > 0)
    entry.lines.push_back({receivable, customer_name, total, 0});
  else
    entry.lines.push_back({receivable, customer_name, 0, total});
  // Tax is gathered into one journal line per tax account, and the sorted map keeps those lines in
  // the same order every time.
  std::map<std::int64_t, money::Sum> tax_by_account;  // ascending account id
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (!line.account_id) return invalid("Line " + std::to_string(i + 1) + ": choose an account.");
    BEX_ASSIGN(auto value, money::mul(line.amount_cents, sign));
    if (value != 0) {
      BEX_ASSIGN(auto journal_line,
                 signed_line(*line.account_id, line.description.empty() ? customer_name : line.description, value));
      entry.lines.push_back(std::move(journal_line));
    }
    if (line.tax_account_id) BEX_TRY(tax_by_account[*line.tax_account_id].add(line.tax_cents));
  }
  const std::string tax_description = sign > 0 ? "GST/HST charged" : "GST/HST credited";
  for (const auto& [account_id, sum] : tax_by_account) {
    BEX_ASSIGN(auto value, money::mul(sum.total(), sign));
    // Taxes on one account can cancel out, such as 500 and -500 cents, and then no journal line is
    // written.
    if (value == 0) continue;
    BEX_ASSIGN(auto journal_line, signed_line(account_id, tax_description, value));
    entry.lines.push_back(std::move(journal_line));
  }
  return entry;
}

Result<std::int64_t> save(db::Connection& conn, const InvoiceInput& input, bool post_it) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Result<std::int64_t> {
    BEX_ASSIGN(auto checked, check(c, input));
    BEX_ASSIGN(auto id, store(c, input, checked));
    if (post_it) BEX_TRY(post(c, id, input, checked));
    return id;
  });
}

}  // namespace sales::invoices
