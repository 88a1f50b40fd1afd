#include "gst_hst/returns.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "gst_hst/sums.hpp"
#include "ledger/accounts.hpp"
#include "ledger/document_void.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"

namespace gst_hst {
namespace {

constexpr std::string_view line_description = "GST/HST return";

Result<std::vector<std::int64_t>> distinct_ids(db::Connection& conn, std::string_view sql) {
  BEX_ASSIGN(auto stmt, conn.query(sql));
  return stmt.collect([](db::Statement& row) { return row.int64(0); });
}

Result<std::int64_t> total(const Activity& amounts) {
  money::Sum sum;
  for (const auto& [account, amount] : amounts) BEX_TRY(sum.add(amount));
  return sum.total();
}

Result<std::int64_t> revenue(db::Connection& conn, std::string_view start, std::string_view end) {
  BEX_ASSIGN(auto stmt, conn.query(R"(
    SELECT SUM(l.credit_cents - l.debit_cents)
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    JOIN accounts a ON a.id = l.account_id
    WHERE a.type = 'revenue' AND e.date BETWEEN ?1 AND ?2)",
                                   start, end));
  return read_sum(stmt);
}

// The period's activity on both lists of tax accounts and the figures they give, read once
// so that the stored figures are exactly the amounts of the entry posted with them.
struct Worked {
  Activity collected;
  Activity paid;
  Figures figures;
};

Result<Worked> work_out(db::Connection& conn, std::string_view start, std::string_view end) {
  BEX_ASSIGN(auto accounts, tax_accounts(conn));
  Worked out;
  BEX_ASSIGN(out.collected, activity(conn, accounts.collected, start, end));
  BEX_ASSIGN(out.paid, activity(conn, accounts.paid, start, end));
  BEX_ASSIGN(out.figures.collected_cents, total(out.collected));
  BEX_ASSIGN(auto paid, total(out.paid));
  BEX_ASSIGN(out.figures.itc_cents, money::neg(paid));
  BEX_ASSIGN(out.figures.net_cents, money::add(out.figures.collected_cents, paid));
  BEX_ASSIGN(out.figures.sales_cents, revenue(conn, start, end));
  return out;
}

// A positive amount becomes a debit, a negative one a credit, zero no line at all.
Status add_line(std::vector<ledger::NewJournalLine>& lines, std::int64_t account, std::int64_t amount) {
  if (amount > 0) {
    lines.push_back({account, std::string(line_description), amount, 0});
  } else if (amount < 0) {
    BEX_ASSIGN(auto credit, money::neg(amount));
    lines.push_back({account, std::string(line_description), 0, credit});
  }
  return {};
}

Status check_input(db::Connection& conn, const FileInput& input) {
  for (const auto* date : {&input.period_start, &input.period_end, &input.filed_date}) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn, *date));
    if (!valid) return invalid("Enter valid dates (YYYY-MM-DD).");
  }
  if (input.period_start > input.period_end) return invalid("The period must start on or before the day it ends.");
  if (input.filed_date < input.period_end) return invalid("A return can only be filed after its period ends.");
  if (input.instalments_cents < 0) return invalid("Instalments can't be negative.");
  return {};
}

Status check_no_overlap(db::Connection& conn, const FileInput& input) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT period_start, period_end FROM gst_hst_returns "
                                   "WHERE voided_at IS NULL AND period_start <= ?2 AND period_end >= ?1 LIMIT 1",
                                   input.period_start, input.period_end));
  BEX_ASSIGN(bool overlaps, stmt.step());
  if (overlaps)
    return invalid("A return for " + stmt.text(0) + " to " + stmt.text(1) +
                   " is already filed, and it overlaps this period.");
  return {};
}

Result<std::int64_t> file_in(db::Connection& conn, const FileInput& input) {
  BEX_TRY(check_input(conn, input));
  BEX_TRY(check_no_overlap(conn, input));
  BEX_ASSIGN(auto worked, work_out(conn, input.period_start, input.period_end));
  // The balance left to pay is worked out whenever the return is shown: refuse instalments
  // that would put it out of range now rather than break every later listing.
  BEX_TRY(money::sub(worked.figures.net_cents, input.instalments_cents));

  std::vector<ledger::NewJournalLine> lines;
  for (const auto& [account, amount] : worked.collected) BEX_TRY(add_line(lines, account, amount));
  for (const auto& [account, amount] : worked.paid) BEX_TRY(add_line(lines, account, amount));
  BEX_ASSIGN(auto payable, ledger::account_id_by_number(conn, "2120"));
  BEX_ASSIGN(auto to_payable, money::neg(worked.figures.net_cents));
  BEX_TRY(add_line(lines, payable, to_payable));

  // Fewer than two lines means every amount was zero: a nil return posts nothing.
  std::optional<std::int64_t> entry_id;
  if (lines.size() >= 2) {
    ledger::NewJournalEntry entry{input.period_end, "GST/HST return, " + input.period_start + " to " + input.period_end,
                                  std::move(lines)};
    BEX_ASSIGN(entry_id, ledger::insert_journal_entry(conn, entry, source::gst_hst_return, std::nullopt));
  }
  const auto& f = worked.figures;
  BEX_TRY(
      conn.execute("INSERT INTO gst_hst_returns (period_start, period_end, filed_date, sales_cents, "
                   "collected_cents, itc_cents, instalments_cents, journal_entry_id) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                   input.period_start, input.period_end, input.filed_date, f.sales_cents, f.collected_cents,
                   f.itc_cents, input.instalments_cents, entry_id));
  const auto return_id = conn.last_insert_rowid();
  if (entry_id) BEX_TRY(conn.execute("UPDATE journal_entries SET source_id = ?2 WHERE id = ?1", *entry_id, return_id));
  return return_id;
}

constexpr ledger::PostedDocument filed_return{"gst_hst_returns", source::gst_hst_return_void, "Return not found.",
                                              "This return has already been voided."};

Status void_in(db::Connection& conn, std::int64_t return_id) {
  return ledger::void_document_in(conn, filed_return, return_id, [&]() -> Status {
    BEX_ASSIGN(auto live_payments,
               conn.query_int64("SELECT COUNT(*) FROM gst_hst_payments WHERE return_id = ?1 AND voided_at IS NULL",
                                return_id));
    if (live_payments > 0) return invalid("A payment or refund is recorded for this return. Void it first.");
    return {};
  });
}

}  // namespace

Result<TaxAccounts> tax_accounts(db::Connection& conn) {
  TaxAccounts out;
  BEX_ASSIGN(out.collected, distinct_ids(conn,
                                         "SELECT DISTINCT collected_account_id FROM tax_codes "
                                         "WHERE collected_account_id IS NOT NULL"));
  BEX_ASSIGN(auto paid, distinct_ids(conn,
                                     "SELECT DISTINCT paid_account_id FROM tax_codes "
                                     "WHERE paid_account_id IS NOT NULL"));
  for (auto id : paid)
    if (std::find(out.collected.begin(), out.collected.end(), id) == out.collected.end()) out.paid.push_back(id);
  return out;
}

Result<Activity> activity(db::Connection& conn, const std::vector<std::int64_t>& accounts, std::string_view start,
                          std::string_view end) {
  BEX_ASSIGN(auto stmt, conn.prepare(R"(
    SELECT SUM(l.credit_cents - l.debit_cents)
    FROM journal_lines l
    JOIN journal_entries e ON e.id = l.entry_id
    WHERE l.account_id = ?1 AND e.date BETWEEN ?2 AND ?3
      AND e.source NOT IN ()" + source::sql(source::gst_hst_return) +
                                     ", " + source::sql(source::gst_hst_return_void) + ")"));
  Activity out;
  out.reserve(accounts.size());
  for (auto account : accounts) {
    BEX_TRY(stmt.reset());
    BEX_TRY(stmt.bind_all(account, start, end));
    BEX_ASSIGN(auto amount, read_sum(stmt));
    out.emplace_back(account, amount);
  }
  return out;
}

Result<Figures> figures(db::Connection& conn, std::string_view start, std::string_view end) {
  BEX_ASSIGN(auto worked, work_out(conn, start, end));
  return worked.figures;
}

Result<std::int64_t> file(db::Connection& conn, const FileInput& input) {
  return db::in_transaction(conn, [&](db::Connection& c) { return file_in(c, input); });
}

Status void_return(db::Connection& conn, std::int64_t return_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return void_in(c, return_id); });
}

}  // namespace gst_hst
