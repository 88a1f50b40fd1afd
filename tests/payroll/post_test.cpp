/*
 * Checks what posting and voiding a pay run do to the ledger, to the run itself and to later runs.
 * A run starts as a draft worked out from the employees on the books; posting writes one journal
 * entry and freezes it, and voiding writes a reversing entry and takes the run out of year-to-date
 * and vacation figures. Both steps have guards that depend on other records, such as the lock
 * date, later runs, remittances and give-backs of held pay. The tests put one obstacle in place at
 * a time, check the refusal, then remove it and go on with the same books.
 */
#include <gtest/gtest.h>

#include "ledger/lock_date.hpp"
#include "run_books.hpp"

using namespace run_books;
namespace runs = payroll::runs;

namespace {

// The defaulted comparison lets a whole entry be checked as one vector against the expected lines.
struct Line {
  std::string account;
  std::string description;
  std::int64_t debit;
  std::int64_t credit;
  bool operator==(const Line&) const = default;
};

// Lines come back in the order they were inserted, so comparing two results checks the sequence as
// well as the amounts.
std::vector<Line> entry_lines(Books& b, std::int64_t entry_id) {
  auto stmt = b.conn.query(
      "SELECT a.number, l.description, l.debit_cents, l.credit_cents FROM journal_lines l "
      "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ?1 ORDER BY l.id",
      entry_id);
  return *stmt->collect([](db::Statement& r) { return Line{r.text(0), r.text(1), r.int64(2), r.int64(3)}; });
}

// ASSERT macros return without a value and can't be used in a function that returns one, so a
// failed post is recorded with EXPECT and gives 0 as the entry id.
std::int64_t posted(Books& b, std::int64_t run_id) {
  auto entry = runs::post(b.conn, run_id);
  EXPECT_TRUE(entry) << failure(entry);
  return entry ? *entry : 0;
}

}  // namespace

TEST(PostPayRuns, PostsOneBalancedEntryFromTheRunTotals) {
  Books b;
  b.add(hourly("Ada", "MacLeod"));
  // Ben accrues his vacation pay, so the entry needs a liability line for it, and he is exempt
  // from EI, so the EI lines come from Ada alone.
  auto accrue = hourly("Ben", "Aucoin");
  accrue.vacation_pay_mode = "accrue";
  accrue.ei_exempt = true;
  b.add(accrue);
  auto run_id = b.run();
  // The totals are read while the run is still a draft, so the entry is held to the figures seen
  // before posting.
  auto draft = b.detail(run_id);
  auto entry_id = posted(b, run_id);
  const auto& t = draft.totals;
  // Debits are the gross, the accrued vacation pay and the employer's CPP and EI. Credits are what
  // is owed for each of these plus the net pay, which is the gross less the employee's deductions,
  // so the two sides agree. The 5920 is Ben's accrual; Ada adds nothing to it. CPP and CPP2 share
  // a line on both sides.
  std::vector<Line> expected = {
      {"6000", "Gross wages", t.gross_cents + t.vacation_accrued_cents, 0},
      {"6010", "Employer CPP", t.employer_cpp_cents + t.employer_cpp2_cents, 0},
      {"6020", "Employer EI", t.employer_ei_cents, 0},
      {"2230", "Vacation pay accrued", 0, 5920},
      {"2200", "CPP (employee + employer)", 0,
       t.cpp_cents + t.cpp2_cents + t.employer_cpp_cents + t.employer_cpp2_cents},
      {"2210", "EI (employee + employer)", 0, t.ei_cents + t.employer_ei_cents},
      {"2220", "Income tax withheld", 0, t.federal_tax_cents + t.provincial_tax_cents},
      {"1010", "Net pay", 0, t.net_cents},
  };
  EXPECT_EQ(entry_lines(b, entry_id), expected);
  EXPECT_EQ(b.count("SELECT count(*) FROM journal_entries WHERE source = 'payroll' AND memo = "
                    "'Payroll for 2026-03-01 to 2026-03-14' AND date = '2026-03-20'"),
            1);
  auto after = b.detail(run_id);
  EXPECT_EQ(after.run.status, "posted");
  EXPECT_EQ(after.totals.net_cents, t.net_cents);

  // Frozen: every change and a second post are refused.
  for (const auto& message :
       {failure(runs::post(b.conn, run_id)), failure(runs::set_stub_extra_tax(b.conn, after.stubs[0].id, 1)),
        failure(runs::remove_stub(b.conn, after.stubs[0].id)), failure(runs::delete_run(b.conn, run_id))})
    EXPECT_EQ(message, "This pay run has been posted and can't be changed.");
}

TEST(PostPayRuns, NothingToPayAndLockDateLeaveTheDraftAsItWas) {
  Books b;
  // There are two ways to have nothing to pay: this run has no stubs because there are no
  // employees yet, and the next one has a stub with zero hours.
  auto empty = b.run();
  EXPECT_EQ(failure(runs::post(b.conn, empty)), "There's nothing to pay in this run yet.");
  auto zero = hourly("Zed", "Zero");
  zero.default_hours = 0;
  b.add(zero);
  auto run_id = b.run();
  EXPECT_EQ(failure(runs::post(b.conn, run_id)), "There's nothing to pay in this run yet.");
  // The bonus gives the run something to pay, so the next refusal can only come from the lock
  // date. The entry would be dated on the pay date, 2026-03-20, which lies within the locked
  // period.
  ASSERT_TRUE(runs::set_stub_lines(b.conn, b.detail(run_id).stubs[0].id, {{"bonus", "", {}, {}, 50000}}));
  ASSERT_TRUE(b.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery')"));
  ASSERT_TRUE(ledger::set_locked_through(b.conn, std::string("2026-03-31")));
  auto before = b.snapshot(run_id);
  EXPECT_NE(failure(runs::post(b.conn, run_id)).find("The books are locked through 2026-03-31"), std::string::npos);
  EXPECT_EQ(b.snapshot(run_id), before);
  EXPECT_EQ(b.count("SELECT count(*) FROM journal_entries"), 0);
}

TEST(PostPayRuns, AVoidedRunLeavesTheYearToDateAndItsGuardsHold) {
  Books b;
  b.add(hourly("Ada", "MacLeod"));
  auto first = b.run();
  auto first_entry = posted(b, first);
  // The run created here stays a draft to the end of the test, and is therefore left out of the
  // year-to-date figures below.
  EXPECT_EQ(failure(runs::void_run(b.conn, b.run("2026-03-15", "2026-03-28", "2026-04-03"))),
            "Only a posted pay run can be voided.");
  auto second = b.run("2026-03-29", "2026-04-11", "2026-04-17");
  auto with_first = b.detail(second).stubs[0];
  // The first run's gross plus this stub's own: 2 × 153920 = 307840. The draft paid on 2026-04-03
  // falls in between but isn't posted, so it doesn't count.
  EXPECT_EQ(with_first.ytd.gross_cents, 2 * 153920);

  // A later posted run of the same employee holds the earlier one back; same date, higher id counts as later.
  auto same_day = b.run("2026-03-01", "2026-03-14", "2026-03-20");
  posted(b, same_day);
  EXPECT_EQ(failure(runs::void_run(b.conn, first)),
            "A later posted pay run includes the same employees. Void that run first.");
  // The later run has to be voided before the earlier one. Once voided it no longer holds the
  // first run back, so the refusal further down comes from the remittance alone.
  ASSERT_TRUE(runs::void_run(b.conn, same_day));
  EXPECT_EQ(failure(runs::void_run(b.conn, same_day)), "Only a posted pay run can be voided.");

  // The guard goes by the month of the pay date, 2026-03, whatever the amount; 1 cent is enough.
  // The run's own entry is used so that the row refers to an existing journal entry.
  ASSERT_TRUE(
      b.conn.execute("INSERT INTO payroll_remittances (month, paid_date, amount_cents, journal_entry_id) "
                     "VALUES ('2026-03', '2026-04-15', 1, ?1)",
                     first_entry));
  auto before = b.snapshot(first);
  EXPECT_EQ(failure(runs::void_run(b.conn, first)),
            "The remittance for 2026-03 has already been recorded, so this pay run can't be voided. Correct it in a "
            "later pay run instead.");
  EXPECT_EQ(b.snapshot(first), before);
  ASSERT_TRUE(b.conn.execute("DELETE FROM payroll_remittances"));
  ASSERT_TRUE(runs::void_run(b.conn, first));
  // The reversal is an entry of its own, linked from the run, and the original entry keeps its
  // lines. Each reversed line swaps debit and credit, in the same order as the original.
  auto reversal = b.conn.query_int64("SELECT reversal_entry_id FROM pay_runs WHERE id = ?1", first);
  ASSERT_TRUE(reversal);
  auto reversed = entry_lines(b, *reversal);
  auto original = entry_lines(b, first_entry);
  ASSERT_EQ(reversed.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(reversed[i].debit, original[i].credit);
    EXPECT_EQ(reversed[i].credit, original[i].debit);
  }
  EXPECT_EQ(b.detail(first).run.status, "voided");
  EXPECT_EQ(runs::list(b.conn)->back().status, "voided");

  // The next change of the draft recalculates it without the voided runs.
  ASSERT_TRUE(runs::set_stub_extra_tax(b.conn, with_first.id, 0));
  // Down from 307840 to this stub's own gross, now that neither run paid on 2026-03-20 counts.
  EXPECT_EQ(b.detail(second).stubs[0].ytd.gross_cents, 153920);
}

TEST(PostPayRuns, ANegativeVacationBalanceBlocksOnlyAPayout) {
  Books b;
  auto e = hourly("Ada", "MacLeod");
  e.vacation_pay_mode = "accrue";
  b.add(e);
  auto accrued = b.run();  // accrues 5920
  posted(b, accrued);
  // A back-dated payout drawing on that accrual...
  auto back_dated = b.run("2026-02-15", "2026-02-28", "2026-03-06");
  auto stub = b.detail(back_dated).stubs[0].id;
  // The payout is the stub's only line, so there are no wages to accrue on and the run lowers the
  // balance by the full 5920.
  ASSERT_TRUE(runs::set_stub_lines(b.conn, stub, {{"vacation_payout", "", {}, {}, 5920}}));
  // This run has the higher id but is paid on 2026-03-06, before the accruing run's 2026-03-20.
  // The pay date decides first, so it isn't a later run and doesn't hold up the void.
  posted(b, back_dated);
  // ...and the accruing run then voided leaves the balance below zero.
  ASSERT_TRUE(runs::void_run(b.conn, accrued));

  auto next = b.run("2026-03-15", "2026-03-28", "2026-04-03");
  auto d = b.detail(next);
  ASSERT_EQ(d.stubs.size(), 1u);
  // The -5920 brought in plus the 5920 accrued by this run gives 0. The run can be posted even
  // though it started from a negative balance.
  EXPECT_EQ(d.stubs[0].vacation_balance_cents, -5920 + 5920);
  ASSERT_TRUE(runs::post(b.conn, next));

  auto payout_run = b.run("2026-03-29", "2026-04-11", "2026-04-17");
  auto payout_stub = b.detail(payout_run).stubs[0].id;
  // The run just posted brought the balance to 0, so paying out even 1 cent is refused, while the
  // payout of 0 below takes nothing and passes.
  EXPECT_EQ(failure(runs::set_stub_lines(b.conn, payout_stub, {{"vacation_payout", "", {}, {}, 1}})),
            "Ada MacLeod has only $0.00 of accrued vacation pay to pay out.");
  ASSERT_TRUE(runs::set_stub_lines(b.conn, payout_stub, {{"vacation_payout", "", {}, {}, 0}}));
}

TEST(PostPayRuns, AVoidIsRefusedWhileAGiveBackDrawsOnItsHold) {
  Books b;
  ASSERT_TRUE(modules::set_enabled(b.conn, {"payroll", "held_pay"}));
  auto e = hourly("Ada", "MacLeod");
  e.held_cents = 10000;
  e.held_note = "Tools";
  auto ada = b.add(e);
  auto run_id = b.run();
  auto entry = posted(b, run_id);
  EXPECT_EQ(*payroll::held::balance(b.conn, ada, std::nullopt), 10000);
  // The give-back uses up the whole 10000 held by the run. Voiding the run now would remove the
  // hold and leave the balance at -10000.
  ASSERT_TRUE(
      b.conn.execute("INSERT INTO held_pay_payments (employee_id, paid_date, amount_cents, journal_entry_id) "
                     "VALUES (?1, '2026-03-25', 10000, ?2)",
                     ada, entry));
  EXPECT_EQ(failure(runs::void_run(b.conn, run_id)),
            "Pay held for Ada MacLeod on this run has since been given back. Void that give-back first.");
  // A voided give-back keeps its row but no longer draws on the hold, which frees the run to be
  // voided.
  ASSERT_TRUE(b.conn.execute("UPDATE held_pay_payments SET voided_at = datetime('now')"));
  ASSERT_TRUE(runs::void_run(b.conn, run_id));
}
