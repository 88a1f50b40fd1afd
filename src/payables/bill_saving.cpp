// Saving, posting, changing in place and voiding bills and credit notes.
#include <algorithm>
#include <map>

#include "companies/details.hpp"
#include "text/unicode.hpp"
#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "ledger/format.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "ledger/unlocked.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "payables/bills.hpp"
#include "db/rows.hpp"
#include "payables/vendors.hpp"

namespace payables::bills {
namespace {

// The words of one kind of bill, by its credit and opening flags.
struct Kind {
  std::string word;     // in messages
  std::string capital;  // in the duplicate-number message
  std::string title;    // in the entry's memo
  std::string source;   // journal source word
  // +1 debits the line accounts and credits payables; -1 swaps the sides.
  int sign;
};

// The opening flag changes only the title. The other words and the sign depend on is_credit alone,
// which lets save_in pick its message word before it knows whether the bill is an opening one.
Kind kind_of(bool is_credit, bool is_opening) {
  if (is_credit)
    return {"credit note", "Credit note", is_opening ? "Opening credit" : "Credit note", "vendor_credit", -1};
  return {"bill", "Bill", is_opening ? "Opening balance" : "Bill", "bill", +1};
}

// The stored columns that decide whether a bill may be changed or voided, read before anything is
// written.
struct Stored {
  // The raw column: a voided bill still says "posted" here, so voided_at has to be tested as well.
  std::string status;
  bool is_credit;
  bool is_opening;
  std::optional<std::string> voided_at;
  std::optional<std::int64_t> entry_id;
  // The vendor before the change, which check_changeable compares with the new one.
  std::int64_t vendor_id;
};

// An unknown id gives none rather than an error, so each caller words its own refusal.
Result<std::optional<Stored>> stored_bill(db::Connection& conn, std::int64_t id) {
  return db::rows::lookup(
      conn, "SELECT status, is_credit, is_opening, voided_at, journal_entry_id, vendor_id FROM bills WHERE id = ?1",
      [](const db::Statement& row) -> Result<Stored> {
        Stored s;
        BEX_ASSIGN(s.status, db::rows::text(row, 0));
        BEX_ASSIGN(s.is_credit, db::rows::boolean(row, 1));
        BEX_ASSIGN(s.is_opening, db::rows::boolean(row, 2));
        BEX_ASSIGN(s.voided_at, db::rows::optional_text(row, 3));
        BEX_ASSIGN(s.entry_id, db::rows::optional_int64(row, 4));
        BEX_ASSIGN(s.vendor_id, db::rows::int64(row, 5));
        return s;
      },
      id);
}

// Looks on both sides of the allocations, since the id may be a bill's or a credit note's.
Result<std::int64_t> applied_cents(db::Connection& conn, std::int64_t bill_id) {
  return db::rows::aggregate(conn,
                             "SELECT COALESCE(SUM(amount_cents), 0) FROM effective_ap_allocations "
                             "WHERE bill_id = ?1 OR credit_id = ?1",
                             bill_id);
}

// Tests for rows instead of a non-zero sum, so applications that cancel each other out would still
// count.
Result<bool> anything_applied(db::Connection& conn, std::int64_t bill_id) {
  BEX_ASSIGN(auto found, db::rows::aggregate(conn,
                                             "SELECT EXISTS (SELECT 1 FROM effective_ap_allocations "
                                             "WHERE bill_id = ?1 OR credit_id = ?1)",
                                             bill_id));
  return found != 0;
}

// Refuses a number another live bill of the same vendor and kind already has, drafts counting;
// the message names the earliest entered of them.
Status check_number(db::Connection& conn, const BillInput& input, const std::optional<std::string>& number,
                    const Kind& kind, const std::string& vendor_name) {
  // Bills without a number never clash.
  if (!number) return {};
  // NOCASE makes "inv-7" clash with "INV-7". For a new bill ?4 is null, and IS NOT then keeps
  // every row, where <> would match none; for an existing bill it leaves out the bill itself.
  BEX_ASSIGN(auto earlier, db::rows::lookup(
                               conn,
                               "SELECT bill_date FROM bills WHERE vendor_id = ?1 AND bill_number = ?2 COLLATE NOCASE "
                               "AND is_credit = ?3 AND voided_at IS NULL AND id IS NOT ?4 ORDER BY id LIMIT 1",
                               [](const db::Statement& row) { return db::rows::text(row, 0); }, input.vendor_id,
                               *number, input.is_credit, input.id));
  if (!earlier) return {};
  return invalid(kind.capital + " " + *number + " from " + vendor_name + " has already been entered (dated " +
                 *earlier + ").");
}

// One prepared statement serves all the lines, inserted in input order, which is the order get
// later returns them in.
Status write_lines(db::Connection& conn, std::int64_t bill_id, const std::vector<CheckedLine>& lines) {
  BEX_ASSIGN(auto insert, conn.prepare("INSERT INTO bill_lines (bill_id, account_id, description, amount_cents, "
                                       "tax_code_id, tax_cents, item_id, quantity, unit_price_cents) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
  for (const auto& l : lines) {
    // SQLite refuses new bindings on a statement that has run until it is reset.
    BEX_TRY(insert.reset());
    BEX_TRY(insert.bind_all(bill_id, l.account_id, l.description, l.amount_cents, l.tax_code_id, l.tax_cents, l.item_id,
                            l.quantity, l.unit_price_cents));
    BEX_TRY(insert.run());
  }
  return {};
}

// A signed amount as the debit or credit of one entry line.
Result<ledger::NewJournalLine> signed_line(std::int64_t account_id, std::string description, std::int64_t amount,
                                           int sign) {
  // Line amounts may be negative, so the side follows from amount and sign together. On a bill
  // 5000 becomes a debit of 5000 and -500 a credit of 500; on a credit note the sides are swapped.
  BEX_ASSIGN(std::int64_t value, money::mul(amount, sign));
  // Zero would fall through to a line with 0 on both sides, so journal_entry leaves zero amounts
  // and zero tax sums out before calling.
  if (value > 0) return ledger::NewJournalLine{account_id, std::move(description), value, 0};
  BEX_ASSIGN(std::int64_t credit, money::neg(value));
  return ledger::NewJournalLine{account_id, std::move(description), 0, credit};
}

}  // namespace

// Builds the entry in memory: a line for each non-zero amount, one for each tax account, and the
// payable line against them. It balances only if total_cents equals the sum of the amounts and
// taxes, which the caller must ensure. A bill line of 10000 with tax of 1300 gives debits of 10000
// and 1300 and a credit of 11300.
Result<ledger::NewJournalEntry> journal_entry(db::Connection& conn, const std::string& bill_date,
                                              const std::string& memo, const std::string& vendor_name,
                                              const std::vector<CheckedLine>& lines, std::int64_t total_cents,
                                              int sign) {
  if (lines.empty()) return invalid("Add at least one line.");
  if (total_cents <= 0) return invalid("The total must be more than zero.");
  ledger::NewJournalEntry entry{bill_date, memo, {}};
  // Tax is gathered by account, so lines sharing an account yield one tax line, and the map's
  // order keeps the entry's layout stable.
  std::map<std::int64_t, money::Sum> tax_by_account;  // ascending account id
  std::size_t number = 0;
  for (const auto& line : lines) {
    ++number;
    // Asked before the amount is looked at, so even a zero line needs an account to be posted.
    if (!line.account_id) return invalid("Line " + std::to_string(number) + ": choose an account.");
    if (line.amount_cents != 0) {
      BEX_ASSIGN(auto posted, signed_line(*line.account_id, line.description.empty() ? vendor_name : line.description,
                                          line.amount_cents, sign));
      entry.lines.push_back(std::move(posted));
    }
    // check_line refuses non-zero tax without an account, so for lines that come from it the
    // account test leaves no tax out.
    if (line.tax_cents != 0 && line.tax_account_id) BEX_TRY(tax_by_account[*line.tax_account_id].add(line.tax_cents));
  }
  for (const auto& [account, sum] : tax_by_account) {
    // Taxes can cancel out: 650 on one line and -650 on another need no entry line.
    if (sum.total() == 0) continue;
    BEX_ASSIGN(auto tax_line, signed_line(account, "GST/HST paid", sum.total(), sign));
    entry.lines.push_back(std::move(tax_line));
  }
  BEX_ASSIGN(std::int64_t payable, ledger::account_id_by_number(conn, "2000"));
  // The opposite sign puts the whole total on the other side from the lines and taxes.
  BEX_ASSIGN(auto payable_line, signed_line(payable, vendor_name, total_cents, -sign));
  entry.lines.push_back(std::move(payable_line));
  return entry;
}

// Runs before save_in writes anything. The lock test uses the date the entry has now; the bill's
// new date isn't looked at here.
Status check_changeable(db::Connection& conn, std::int64_t bill_id, std::int64_t entry_id,
                        std::int64_t stored_vendor_id, std::int64_t new_vendor_id, std::string_view kind_word) {
  BEX_ASSIGN(auto date, db::rows::lookup(
                            conn, "SELECT date FROM journal_entries WHERE id = ?1",
                            [](const db::Statement& row) { return db::rows::text(row, 0); }, entry_id));
  if (!date) return fail(db::Connection::no_rows());
  BEX_TRY(ledger::check_unlocked(conn, *date));
  // One reconciled line is enough to block the whole entry.
  BEX_ASSIGN(auto ticked, db::rows::aggregate(conn,
                                              "SELECT EXISTS (SELECT 1 FROM journal_lines WHERE entry_id = ?1 "
                                              "AND reconciliation_id IS NOT NULL)",
                                              entry_id));
  if (ticked)
    return invalid("This " + std::string(kind_word) +
                   " is ticked in a bank reconciliation, so it can't be changed. Untick it there first.");
  // With the vendor unchanged, applied amounts don't block the change here; save_in compares them
  // with the new total later.
  if (stored_vendor_id == new_vendor_id) return {};
  BEX_ASSIGN(bool applied, anything_applied(conn, bill_id));
  if (applied)
    return invalid("A payment is applied to this " + std::string(kind_word) +
                   ", so it has to stay with the same vendor.");
  return {};
}

Result<std::int64_t> save_in(db::Connection& conn, const BillInput& input, bool post, bool opening) {
  const std::string word = kind_of(input.is_credit, false).word;
  std::optional<Stored> stored;
  if (input.id) {
    BEX_ASSIGN(stored, stored_bill(conn, *input.id));
    if (!stored) return invalid("Bill not found.");
    // The kind decides the entry's sign and which side of an allocation the document is on, so it
    // is fixed once stored.
    if (stored->is_credit != input.is_credit)
      return invalid("A bill can't be switched between a bill and a credit note.");
    // Drafts skip these checks and may be saved again or posted.
    if (stored->status != "draft") {
      // Tested inside this branch because a voided bill's stored status is still "posted".
      if (stored->voided_at) return invalid("This " + word + " has been voided, so it can't be changed.");
      if (!post) return invalid("A posted " + word + " can't go back to being a draft.");
      if (!stored->entry_id) return invalid("This " + word + " has no journal entry to change.");
      BEX_TRY(check_changeable(conn, *input.id, *stored->entry_id, stored->vendor_id, input.vendor_id, word));
      // The stored flag replaces the caller's, since save passes false; otherwise changing an
      // opening bill would reword its entry's memo.
      opening = stored->is_opening;
    }
  }
  // Decides at the end between inserting a new entry and replacing the existing one.
  const bool changing_posted = stored && stored->status != "draft";
  const Kind kind = kind_of(input.is_credit, opening);

  BEX_ASSIGN(auto vendor, vendors::get(conn, input.vendor_id));
  BEX_ASSIGN(bool bill_date_ok, db::is_valid_date(conn, input.bill_date));
  if (!bill_date_ok) return invalid("Enter the " + kind.word + " date.");
  BEX_ASSIGN(bool due_date_ok, db::is_valid_date(conn, input.due_date));
  if (!due_date_ok) return invalid("Enter the due date.");
  // Compared as text, so it relies on a date form that sorts in calendar order; both dates are
  // validated first.
  if (input.due_date < input.bill_date) return invalid("The due date can't be before the bill date.");
  // The trimmed number is the one both checked and stored, so stray blanks around it can't hide a
  // duplicate.
  auto number = companies::trimmed(input.bill_number);
  BEX_TRY(check_number(conn, input, number, kind, vendor.name));

  // Read once, so every line is checked against the same settings.
  BEX_ASSIGN(auto on, modules::enabled(conn));
  auto is_on = [&](std::string_view key) { return std::find(on.begin(), on.end(), key) != on.end(); };
  const bool sales_tax_on = is_on("sales_tax"), inventory_on = is_on("inventory");
  std::vector<CheckedLine> lines;
  lines.reserve(input.lines.size());
  // The total takes in the tax. Lines of 10000 with tax 1300 and 2000 with tax 260 give a tax of
  // 1560 and a total of 13560.
  money::Sum tax, total;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    BEX_ASSIGN(auto line, check_line(conn, input.lines[i], i + 1, input.bill_date, sales_tax_on, inventory_on));
    BEX_TRY(tax.add(line.tax_cents));
    BEX_TRY(total.add(line.amount_cents));
    BEX_TRY(total.add(line.tax_cents));
    lines.push_back(std::move(line));
  }
  const std::string memo = text::trim_white_space(input.memo);

  std::int64_t id;
  if (input.id) {
    id = *input.id;
    BEX_TRY(
        conn.execute("UPDATE bills SET vendor_id = ?2, bill_number = ?3, bill_date = ?4, due_date = ?5, memo = ?6, "
                     "tax_cents = ?7, total_cents = ?8 WHERE id = ?1",
                     id, input.vendor_id, number, input.bill_date, input.due_date, memo, tax.total(), total.total()));
    // Lines are written afresh rather than matched with the old ones, so nothing should hold on to
    // a bill line's id across saves.
    BEX_TRY(conn.execute("DELETE FROM bill_lines WHERE bill_id = ?1", id));
  } else {
    BEX_TRY(
        conn.execute("INSERT INTO bills (vendor_id, is_credit, is_opening, bill_number, bill_date, due_date, memo, "
                     "tax_cents, total_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                     input.vendor_id, input.is_credit, opening, number, input.bill_date, input.due_date, memo,
                     tax.total(), total.total()));
    // Must be read before write_lines, whose inserts would change the last row id.
    id = conn.last_insert_rowid();
  }
  BEX_TRY(write_lines(conn, id, lines));
  // A draft ends here, so it may have no lines, no accounts or a zero total; those are refused
  // only on posting.
  if (!post) return id;

  const std::string entry_memo =
      number ? kind.title + " " + *number + " from " + vendor.name : kind.title + " from " + vendor.name;
  // This can still refuse after the bill's rows are written, so the caller's transaction has to
  // roll back on an error.
  BEX_ASSIGN(auto entry,
             journal_entry(conn, input.bill_date, entry_memo, vendor.name, lines, total.total(), kind.sign));
  if (!changing_posted) {
    BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, kind.source, id));
    // The status and the entry id are set together, so a bill doesn't become posted without its
    // entry.
    BEX_TRY(conn.execute("UPDATE bills SET status = 'posted', journal_entry_id = ?2 WHERE id = ?1", id, entry_id));
    return id;
  }
  BEX_ASSIGN(auto applied, applied_cents(conn, id));
  // With 5000 applied, a new total of 5000 passes and leaves a balance of 0, while 4999 is
  // refused.
  if (total.total() < applied)
    return invalid(ledger::format_cents(applied) + " has already been paid or applied to this " + kind.word +
                   ", more than the new total of " + ledger::format_cents(total.total()) +
                   ". Remove the payment from it first.");
  // The entry keeps its id, so the bill's journal_entry_id needs no update.
  BEX_TRY(ledger::replace_entry_in(conn, *stored->entry_id, entry));
  return id;
}

Result<std::int64_t> save(db::Connection& conn, const BillInput& input, bool post) {
  return db::in_transaction(conn, [&](db::Connection& c) { return save_in(c, input, post, false); });
}

Status void_bill(db::Connection& conn, std::int64_t id) {
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    BEX_ASSIGN(auto stored, stored_bill(c, id));
    if (!stored) return invalid("Bill not found.");
    // voided_at is tested too, because the status stays "posted" after voiding and a second call
    // would reverse the entry twice.
    if (stored->status != "posted" || stored->voided_at)
      return invalid("Only a posted bill or credit note can be voided.");
    // Any application blocks voiding, whatever its amount, so none is left pointing at a voided
    // document.
    BEX_ASSIGN(bool applied, anything_applied(c, id));
    if (applied)
      return invalid(
          "Payments or credits have been applied to this. Remove those applications, or void the payments, first.");
    if (!stored->entry_id) return invalid("This bill has no journal entry to reverse.");
    // The reversal comes first because its id is stored on the bill along with the voiding time.
    BEX_ASSIGN(auto reversal, ledger::insert_reversal(c, *stored->entry_id, "bill_void", id));
    // The bill, its lines and its original entry stay. Setting voided_at also frees the bill
    // number, since check_number ignores voided bills.
    BEX_TRY(
        c.execute("UPDATE bills SET voided_at = datetime('now'), reversal_entry_id = ?2 WHERE id = ?1", id, reversal));
    return {};
  });
}

}  // namespace payables::bills
