// Posting a draft run as one journal entry, and voiding a posted run by its reversal.
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "money.hpp"
#include "payroll/held.hpp"
#include "payroll/run_support.hpp"
#include "payroll/runs.hpp"

namespace payroll::runs {
namespace {

// One side of the journal entry, not yet tied to a ledger account id. The views point at string
// literals in entry_lines, so they stay valid after that function returns.
struct EntryLine {
  std::string_view account;
  std::string_view description;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};

// Turns the run's totals into debits and credits. The two sides agree when gross plus held pay
// returned equals net plus the employee's CPP, EI, tax and held pay, because every employer share
// and vacation accrual appears once on each side. Changing one line without its counterpart
// unbalances the entry.
Result<std::vector<EntryLine>> entry_lines(const Amounts& t) {
  money::Sum wages, employer_cpp, cpp, ei, tax;
  wages += t.gross_cents;
  wages += t.vacation_accrued_cents;
  // Vacation paid out is part of gross but was expensed when it accrued, so it comes off wages and
  // is debited to 2230 instead. Gross 100000 with a payout of 20000 and no accrual gives wages of
  // 80000 and a 2230 debit of 20000.
  wages -= t.vacation_payout_cents;
  employer_cpp += t.employer_cpp_cents;
  employer_cpp += t.employer_cpp2_cents;
  for (auto part : {t.cpp_cents, t.cpp2_cents, t.employer_cpp_cents, t.employer_cpp2_cents}) cpp += part;
  ei += t.ei_cents;
  ei += t.employer_ei_cents;
  for (auto part : {t.federal_tax_cents, t.provincial_tax_cents, t.extra_tax_cents}) tax += part;
  BEX_ASSIGN(auto wages_cents, wages.value());
  BEX_ASSIGN(auto employer_cpp_cents, employer_cpp.value());
  BEX_ASSIGN(auto cpp_cents, cpp.value());
  BEX_ASSIGN(auto ei_cents, ei.value());
  BEX_ASSIGN(auto tax_cents, tax.value());
  return std::vector<EntryLine>{
      {"6000", "Gross wages", wages_cents, 0},
      {"2230", "Accrued vacation paid out", t.vacation_payout_cents, 0},
      {"6010", "Employer CPP", employer_cpp_cents, 0},
      {"6020", "Employer EI", t.employer_ei_cents, 0},
      {"2230", "Vacation pay accrued", 0, t.vacation_accrued_cents},
      {"2200", "CPP (employee + employer)", 0, cpp_cents},
      {"2210", "EI (employee + employer)", 0, ei_cents},
      {"2220", "Income tax withheld", 0, tax_cents},
      {"2240", "Held pay given back", t.held_returned_cents, 0},
      {"2240", "Pay held for employees", 0, t.held_cents},
      {"1010", "Net pay", 0, t.net_cents},
  };
}

}  // namespace

Result<std::int64_t> post_in(db::Connection& conn, std::int64_t run_id) {
  BEX_ASSIGN(auto run, load_draft(conn, run_id));
  // Recalculating comes before the SELECT, so the entry is built from the stub figures as they
  // stand now, not as they stood when the draft was last saved.
  BEX_TRY(recalculate_run(conn, run.id));
  BEX_ASSIGN(auto stmt, conn.query("SELECT " + summed_columns("") + " FROM pay_stubs WHERE pay_run_id = ?1", run.id));
  auto row = stmt.step();
  if (!row) return fail(sql_sum_error(row.error()));
  Amounts totals = Amounts::from_row(stmt, 0);
  if (totals.gross_cents == 0) return invalid("There's nothing to pay in this run yet.");
  BEX_ASSIGN(auto lines, entry_lines(totals));
  ledger::NewJournalEntry entry;
  entry.date = run.pay_date;
  entry.memo = "Payroll for " + run.period_start + " to " + run.period_end;
  for (const auto& line : lines) {
    // Lines with nothing on either side are dropped before their account is looked up, so a run
    // without held pay gets no 2240 line.
    if (std::max(line.debit, line.credit) <= 0) continue;
    BEX_ASSIGN(auto account, ledger::account_id_by_number(conn, line.account));
    entry.lines.push_back({account, std::string(line.description), line.debit, line.credit});
  }
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, "payroll", run.id));
  // The status and the entry id are set together because void_in demands both: a posted status to
  // allow the void, and the id to find the entry to reverse.
  BEX_TRY(conn.execute("UPDATE pay_runs SET status = 'posted', journal_entry_id = ?1 WHERE id = ?2", entry_id, run.id));
  return entry_id;
}

// The recalculation, the journal entry and the status change share one transaction, as they
// describe the same event.
Result<std::int64_t> post(db::Connection& conn, std::int64_t run_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return post_in(c, run_id); });
}

// Makes every check before the first write. The caller supplies the transaction, as void_run does.
Status void_in(db::Connection& conn, std::int64_t run_id) {
  BEX_ASSIGN(auto stmt,
             conn.query("SELECT status, voided_at, pay_date, journal_entry_id FROM pay_runs WHERE id = ?1", run_id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid("Pay run not found.");
  std::string status = stmt.text(0);
  // The status stays 'posted' after a void, so voided_at is what tells a voided run apart. An
  // empty string counts as not voided.
  bool voided = !stmt.is_null(1) && !stmt.text(1).empty();
  std::string pay_date = stmt.text(2);
  auto entry_id = stmt.optional_int64(3);
  if (status != "posted" || voided) return invalid("Only a posted pay run can be voided.");

  // The first seven characters of the pay date are the remittance month: 2025-03-14 gives 2025-03.
  // A row for that month blocks the void whatever its amount.
  std::string month = pay_date.substr(0, 7);
  BEX_ASSIGN(auto remitted, conn.query("SELECT paid_date FROM payroll_remittances WHERE month = ?1", month));
  BEX_ASSIGN(bool is_remitted, remitted.step());
  if (is_remitted)
    return invalid("The remittance for " + month +
                   " has already been recorded, so this pay run can't be voided. Correct it in a later pay run "
                   "instead.");

  // Runs must be undone newest first for the employees they share. On equal pay dates the higher
  // id is the later run, so run 7 is blocked by run 9 of the same day but not by run 5.
  BEX_ASSIGN(auto later,
             conn.query_int64(
                 "SELECT count(*) FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
                 "WHERE r.id <> ?1 AND s.employee_id IN (SELECT employee_id FROM pay_stubs WHERE pay_run_id = ?1) "
                 "AND (r.pay_date > ?2 OR (r.pay_date = ?2 AND r.id > ?1))",
                 run_id, pay_date));
  if (later > 0) return invalid("A later posted pay run includes the same employees. Void that run first.");

  BEX_ASSIGN(auto holds, conn.query("SELECT s.employee_id, e.first_name, e.last_name FROM pay_stubs s "
                                    "JOIN employees e ON e.id = s.employee_id "
                                    "WHERE s.pay_run_id = ?1 AND s.held_cents > 0 ORDER BY s.id",
                                    run_id));
  BEX_ASSIGN(auto holders, holds.collect([](db::Statement& row) {
    return std::pair(row.int64(0), row.text(1) + " " + row.text(2));
  }));
  for (const auto& [employee_id, name] : holders) {
    BEX_ASSIGN(auto balance, held::balance(conn, employee_id, run_id));
    // Only a balance below zero blocks the void; exactly zero passes.
    if (balance < 0)
      return invalid("Pay held for " + name + " on this run has since been given back. Void that give-back first.");
  }
  if (!entry_id) return invalid("This pay run has no journal entry to reverse.");
  BEX_ASSIGN(auto reversal, ledger::insert_reversal(conn, *entry_id, "payroll_void", run_id));
  // The run and its stubs are kept; the void is recorded by the date and the link to the reversing
  // entry.
  BEX_TRY(conn.execute("UPDATE pay_runs SET voided_at = datetime('now'), reversal_entry_id = ?1 WHERE id = ?2",
                       reversal, run_id));
  return {};
}

Status void_run(db::Connection& conn, std::int64_t run_id) {
  return db::in_transaction(conn, [&](db::Connection& c) { return void_in(c, run_id); });
}

}  // namespace payroll::runs
