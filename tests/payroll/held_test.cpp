/*
 * Tests pay held back from an employee's stubs and given back later, either on a later stub or by
 * a separate payment. Holds and give-backs are set on a draft run's stub and take effect for the
 * balance once the run is posted. The balance is a plain total, while the outstanding list matches
 * what was given back to individual holds, oldest first and by date. Voiding a payment restores
 * the balance.
 */
#include <gtest/gtest.h>

#include "payroll/held.hpp"
#include "ledger/format.hpp"
#include "run_books.hpp"

using namespace run_books;
namespace runs = payroll::runs;
namespace held = payroll::held;

namespace {

struct HeldBooks : Books {
  std::int64_t ada = 0;
  HeldBooks() {
    // The modules are switched on before any employee or run is created, since the tests depend on
    // held pay being available.
    EXPECT_TRUE(modules::set_enabled(conn, {"payroll", "held_pay"}));
    ada = add(hourly("Ada", "MacLeod"));
  }
  // A posted run paid on `pay_date` whose one stub holds and gives back the amounts.
  std::int64_t posted_run(const std::string& pay_date, std::int64_t hold, std::int64_t give_back = 0) {
    // One date serves as all three of the run's dates, so the order of the holds follows directly
    // from the dates the tests pass in.
    auto run_id = run(pay_date, pay_date, pay_date);
    auto stub = detail(run_id).stubs[0].id;
    // The amounts go onto the stub while the run is still a draft, and posting follows.
    auto set = held::set_stub(conn, stub, hold, "Tools", std::nullopt, give_back);
    EXPECT_TRUE(set) << failure(set);
    auto entry = runs::post(conn, run_id);
    EXPECT_TRUE(entry) << failure(entry);
    return run_id;
  }
};

}  // namespace

TEST(HeldPay, PaymentsAreMatchedAgainstTheOldestHoldFirst) {
  HeldBooks b;
  b.posted_run("2026-01-15", 20000);
  b.posted_run("2026-01-31", 30000);
  // The 25000 cents use up the January 15 hold of 20000 and then 5000 of the 30000 held on January
  // 31. That leaves one hold with 25000 remaining, and its original amount still reads 30000.
  ASSERT_TRUE(held::pay(b.conn, b.ada, "2026-02-05", 25000, "  Part of it "));
  EXPECT_EQ(*held::balance(b.conn, b.ada, std::nullopt), 25000);
  auto holds = *held::outstanding(b.conn, b.ada, std::nullopt);
  ASSERT_EQ(holds.size(), 1u);
  EXPECT_EQ(holds[0].pay_date, "2026-01-31");
  EXPECT_EQ(holds[0].remaining_cents, 25000);
  EXPECT_EQ(holds[0].held_cents, 30000);

  // The payment's entry: 2240 debit with the memo, 1010 credit with the name, its id as source id.
  EXPECT_EQ(
      b.count("SELECT count(*) FROM journal_entries j JOIN held_pay_payments p ON p.journal_entry_id = j.id "
              "AND j.source_id = p.id WHERE j.source = 'held_pay' AND j.memo = 'Held pay given back to Ada MacLeod' "
              "AND p.memo = 'Part of it'"),
      1);
  // One cent more than the balance is refused, and the message names the most that can be given
  // back.
  EXPECT_EQ(failure(held::pay(b.conn, b.ada, "2026-02-06", 25001, "")), "Only $250.00 is held for Ada MacLeod.");
  EXPECT_EQ(failure(held::pay(b.conn, b.ada, "2026-02-06", 0, "")), "Enter the amount to give back.");
  EXPECT_EQ(failure(held::pay(b.conn, b.ada, "2026-02-30", 100, "")), "Enter the date you gave it back.");

  auto accounts = *held::accounts(b.conn);
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].balance_cents, 25000);
  // The two holds and the payment make three entries, newest first; the refused payments left
  // none.
  ASSERT_EQ(accounts[0].history.size(), 3u);
  EXPECT_EQ(accounts[0].history[0].kind, "paid");

  auto payment = *b.conn.query_int64("SELECT id FROM held_pay_payments");
  ASSERT_TRUE(held::void_payment(b.conn, payment));
  EXPECT_EQ(failure(held::void_payment(b.conn, payment)), "This payment has already been voided.");
  EXPECT_EQ(failure(held::void_payment(b.conn, 999)), "Payment not found.");
  // The voided payment stays in the history, marked as voided, but no longer counts, so the
  // balance is 20000 + 30000 again.
  accounts = *held::accounts(b.conn);
  EXPECT_EQ(accounts[0].balance_cents, 50000);
  EXPECT_TRUE(accounts[0].history[0].voided);
}

TEST(HeldPay, AStubsGiveBackIsMatchedBeforeItsOwnHold) {
  HeldBooks b;
  b.posted_run("2026-01-15", 10000);
  // This stub gives back 10000 and holds 5000. The give-back settles the January 15 hold in full;
  // had the new hold been matched too, less than 5000 would remain on it.
  auto second = b.posted_run("2026-01-31", 5000, 10000);
  auto holds = *held::outstanding(b.conn, b.ada, std::nullopt);
  ASSERT_EQ(holds.size(), 1u);
  EXPECT_EQ(holds[0].pay_date, "2026-01-31");
  EXPECT_EQ(holds[0].remaining_cents, 5000);
  auto stub = b.detail(second).stubs[0];
  EXPECT_EQ(stub.held_balance_cents, 5000);
  // A payment dated before the only hold finds nothing to match: the hold stays whole.
  HeldBooks early;
  early.posted_run("2026-01-31", 10000);
  ASSERT_TRUE(held::pay(early.conn, early.ada, "2026-01-20", 4000, ""));
  // The balance drops to 6000 although the hold still shows 10000 remaining, so the outstanding
  // amounts needn't add up to the balance.
  EXPECT_EQ(*held::balance(early.conn, early.ada, std::nullopt), 6000);
  EXPECT_EQ(held::outstanding(early.conn, early.ada, std::nullopt)->at(0).remaining_cents, 10000);
}

TEST(HeldPay, SettingAStubsHoldIsCheckedByTheRecalculation) {
  HeldBooks b;
  auto run_id = b.run();
  auto stub = b.detail(run_id).stubs[0];
  // The snapshot is compared after the refusals below, to show that a failed change leaves the run
  // as it was.
  auto before = b.snapshot(run_id);
  EXPECT_EQ(failure(held::set_stub(b.conn, stub.id, -1, "", std::nullopt, 0)),
            "Amounts held or given back can't be negative.");
  EXPECT_EQ(failure(held::set_stub(b.conn, stub.id, 100, "", std::string("soon"), 0)),
            "Enter a valid date to give it back by.");
  EXPECT_EQ(failure(held::set_stub(b.conn, stub.id, 0, "", std::nullopt, 20000)),
            "Only $0.00 is held for Ada MacLeod, so that's the most that can be given back.");
  // One cent over the net pay is the smallest hold that must be refused; holding exactly the net
  // pay is accepted further down and leaves 0 to pay out.
  auto too_much = stub.current.net_cents + 1;
  EXPECT_EQ(failure(held::set_stub(b.conn, stub.id, too_much, "", std::nullopt, 0)),
            "Ada MacLeod's pay after deductions is " + ledger::format_cents(stub.current.net_cents) +
                ", which isn't enough to hold back " + ledger::format_cents(too_much) + ".");
  EXPECT_EQ(b.snapshot(run_id), before);

  ASSERT_TRUE(held::set_stub(b.conn, stub.id, stub.current.net_cents, "  Rent ", std::string(" 2026-06-01 "), 0));
  auto held_stub = b.detail(run_id).stubs[0];
  EXPECT_EQ(held_stub.current.net_cents, 0);
  EXPECT_EQ(held_stub.held_note, "Rent");
  EXPECT_EQ(held_stub.held_until, "2026-06-01");
  // With nothing held, the note and the date are dropped even though the call supplies both.
  ASSERT_TRUE(held::set_stub(b.conn, stub.id, 0, "Rent", std::string("2026-06-01"), 0));
  held_stub = b.detail(run_id).stubs[0];
  EXPECT_EQ(held_stub.held_note, "");
  EXPECT_EQ(held_stub.held_until, std::nullopt);
}
