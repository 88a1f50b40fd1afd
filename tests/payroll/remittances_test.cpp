/*
 * Checks how posted pay runs become monthly remittances: the amounts owed, their due dates, and
 * the recording of a payment. Most tests put finished stubs straight into the books with
 * stored_run, so the amounts are chosen by hand rather than calculated by payroll. The yearly
 * listing is worked out from those stubs on each call, while record_remittance works out the
 * month's sum, posts a journal entry and stores a row whose paid date then shows in the listing.
 * Refusals are checked by comparing b.written() before and after. The last test uses a real pay
 * run instead, because it has to go through post and void_run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ledger/lock_date.hpp"
#include "payroll/records_json.hpp"
#include "payroll/remittances.hpp"
#include "records_books.hpp"

using namespace records_books;
namespace runs = payroll::runs;

namespace {

// Gives the year's months as JSON so a whole listing can be compared at once. A failed call is
// reported as a test failure and yields an empty array, so the test carries on.
Json summary(Books& b, std::int32_t year) {
  auto months = runs::remittances(b.conn, year);
  EXPECT_TRUE(months) << failure(months);
  Json out = Json::array();
  if (months)
    for (const auto& m : *months) out.push_back(runs::to_json(m));
  return out;
}

// Builds an expected month. The total is added up here from the three parts, so each comparison
// also checks that totalCents equals CPP plus EI plus tax. A null paid date means no remittance
// has been recorded.
Json month(const std::string& name, std::int64_t gross, std::int64_t employees, std::int64_t cpp, std::int64_t ei,
           std::int64_t tax, const std::string& due, const Json& paid = nullptr) {
  return Json{{"month", name},   {"grossCents", gross}, {"employeesLastPeriod", employees}, {"cppCents", cpp},
              {"eiCents", ei},   {"taxCents", tax},     {"totalCents", cpp + ei + tax},     {"dueDate", due},
              {"paidDate", paid}};
}

// Flattens a journal entry into one string: date, memo, source and source id, then each line as
// account number, description, debit and credit. The COALESCE matters because joining a NULL with
// || in SQLite makes the whole text NULL.
std::string entry_text(Books& b, std::int64_t entry_id) {
  auto stmt = b.conn.query(
      "SELECT e.date || '|' || e.memo || '|' || e.source || '|' || COALESCE(e.source_id, '-') || '|' || "
      "(SELECT group_concat(a.number || ' ' || l.description || ' ' || l.debit_cents || ' ' || l.credit_cents, ', ') "
      "FROM journal_lines l JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = e.id ORDER BY l.id) "
      "FROM journal_entries e WHERE e.id = ?1",
      entry_id);
  EXPECT_TRUE(stmt);
  return stmt && *stmt->step() ? stmt->text(0) : "";
}

// March 2026: CPP 50000, EI 20000 and income tax 30000 cents, employee and employer together.
std::int64_t march_books(Books& b) {
  auto ada = b.person("Ada", "MacLeod");
  // Federal 20000 and provincial 10000 make up the 30000 of tax. Together with both shares of CPP
  // and EI, the month owes 100000 cents.
  Stub stub{.employee_id = ada, .gross = 400000, .cpp = 25000, .ei = 8000, .federal = 20000, .provincial = 10000};
  stub.employer_cpp = 25000;
  stub.employer_ei = 12000;
  b.stored_run("2026-03-20", {stub});
  return ada;
}

}  // namespace

TEST(Remittances, MonthsAreGroupedByPayDateWithTheLastPayDatesHeadcount) {
  Books b;
  EXPECT_EQ(summary(b, 2026), Json::array());
  auto a = b.person("Ada", "Aucoin"), bo = b.person("Bo", "Boudreau"), c = b.person("Cy", "Comeau"),
       d = b.person("Di", "Doucet"), e = b.person("Eve", "Ellis"), f = b.person("Fay", "Fougere");
  // These two stay in the books for the rest of the test. If either counted, March would gain
  // 999999 of gross and its last pay date would become the 31st, so the later figures check the
  // exclusion again.
  b.stored_run("2026-03-31", {{.employee_id = a, .gross = 999999, .cpp = 5}}, "", RunState::draft);
  b.stored_run("2026-03-31", {{.employee_id = a, .gross = 999999, .cpp = 5}}, "", RunState::voided);
  EXPECT_EQ(summary(b, 2026), Json::array());

  Stub ada{.employee_id = a, .gross = 100000, .cpp = 5000, .cpp2 = 100, .ei = 1600, .federal = 8000};
  ada.provincial = 6000;
  ada.extra = 500;
  ada.employer_cpp = 5000;
  ada.employer_cpp2 = 100;
  ada.employer_ei = 2240;
  Stub bo_stub{.employee_id = bo, .gross = 50000, .cpp = 2500, .ei = 800, .federal = 3000, .provincial = 2000};
  bo_stub.employer_cpp = 2500;
  bo_stub.employer_ei = 1120;
  Stub di{.employee_id = d, .gross = 20000, .cpp = 1000, .ei = 320};
  di.employer_cpp = 1000;
  di.employer_ei = 448;
  Stub eve{.employee_id = e, .gross = 300000, .cpp = 15000, .cpp2 = 300, .ei = 4800, .federal = 30000};
  eve.provincial = 20000;
  eve.employer_cpp = 15000;
  eve.employer_cpp2 = 300;
  eve.employer_ei = 6720;
  b.stored_run("2026-03-06", {ada});
  // Cy's stub has no pay at all. It adds nothing to the sums and must not add to the headcount
  // either, which shows once this run is moved to the month's last pay date.
  auto weekly = b.stored_run("2026-03-27", {ada, bo_stub, {.employee_id = c}, di}, "", RunState::posted, "weekly");
  b.stored_run("2026-03-30", {eve, {.employee_id = f, .gross = 10000}}, "", RunState::posted, "monthly");
  b.stored_run("2026-01-09", {{.employee_id = a, .gross = 1000}});
  b.stored_run("2026-11-20", {{.employee_id = a, .gross = 2000}});
  b.stored_run("2026-12-18", {{.employee_id = a, .gross = 3000, .federal = 7}});
  // A December period paid in January belongs to January of the next year.
  b.stored_run("2027-01-05", {{.employee_id = a, .gross = 4000, .ei = 9}}, "2027-01-02");

  // March CPP adds both shares and CPP2: Ada 10200 twice, Bo 5000, Di 2000 and Eve 30600 make
  // 58000. Tax includes the extra tax: Ada 14500 twice, Bo 5000 and Eve 50000 make 84000. The
  // headcount is 2 because only Eve and Fay were paid on 30 March, the last pay date.
  Json expected = Json::array(
      {month("2026-01", 1000, 1, 0, 0, 0, "2026-02-15"), month("2026-03", 580000, 2, 58000, 21888, 84000, "2026-04-15"),
       month("2026-11", 2000, 1, 0, 0, 0, "2026-12-15"), month("2026-12", 3000, 1, 0, 0, 7, "2027-01-15")});
  EXPECT_EQ(summary(b, 2026), expected);
  EXPECT_EQ(summary(b, 2027), Json::array({month("2027-01", 4000, 1, 0, 9, 0, "2027-02-15")}));

  // Every run paid on the last day counts, whatever its frequency; the stub without pay doesn't.
  ASSERT_TRUE(b.conn.execute("UPDATE pay_runs SET pay_date = '2026-03-30' WHERE id = ?1", weekly));
  // Ada, Bo and Di now join Eve and Fay. March is at index 1 because the months come in order
  // after January and no run was posted in February.
  EXPECT_EQ(summary(b, 2026)[1]["employeesLastPeriod"], 5);

  // The year is matched as four zero-padded digits.
  b.stored_run("0999-05-01", {{.employee_id = a, .gross = 5}});
  EXPECT_EQ(summary(b, 999), Json::array({month("0999-05", 5, 1, 0, 0, 0, "0999-06-15")}));
}

TEST(Remittances, DueDatesAreTheFifteenthOfTheNextMonth) {
  // December must carry into the next year, and the year keeps four digits, so 0999-12 gives
  // 1000-01-15. A month that isn't a number gets the date January would get instead of an error.
  const std::pair<const char*, const char*> cases[] = {{"2026-03", "2026-04-15"},
                                                       {"2026-11", "2026-12-15"},
                                                       {"2026-12", "2027-01-15"},
                                                       {"0999-12", "1000-01-15"},
                                                       {"2026-xx", "2026-02-15"}};
  for (auto [in, out] : cases) EXPECT_EQ(runs::due_date(in), out) << in;
}

TEST(Remittances, RecordingPostsTheRecomputedMonthOnceAndStoresItsRow) {
  Books b;
  march_books(b);
  auto entry = runs::record_remittance(b.conn, "2026-03", "2026-04-10");
  ASSERT_TRUE(entry) << failure(entry);
  // The three liabilities are debited 50000, 20000 and 30000, and the bank account is credited
  // with their sum. The dash shows that the entry has no source id.
  EXPECT_EQ(entry_text(b, *entry),
            "2026-04-10|Payroll remittance for 2026-03|payroll_remittance|-|2200 CPP 50000 0, 2210 EI 20000 0, "
            "2220 Income tax 30000 0, 1010 Payment to Receiver General 0 100000");
  EXPECT_EQ(b.count("SELECT count(*) FROM payroll_remittances WHERE month = '2026-03' AND paid_date = "
                    "'2026-04-10' AND amount_cents = 100000 AND journal_entry_id = " +
                    std::to_string(*entry)),
            1);
  EXPECT_EQ(summary(b, 2026)[0]["paidDate"], "2026-04-10");

  auto before = b.written();
  EXPECT_EQ(failure(runs::record_remittance(b.conn, "2026-03", "2026-04-11")),
            "That month's remittance has already been recorded.");
  EXPECT_EQ(b.written(), before);

  // A later run in a paid month changes the figures, not the paid date or what was recorded.
  b.stored_run("2026-03-27", {{.employee_id = 1, .gross = 1000, .federal = 50}});
  auto after = summary(b, 2026)[0];
  EXPECT_EQ(after["taxCents"], 30050);
  EXPECT_EQ(after["paidDate"], "2026-04-10");
  // This holds even though a pay run was stored in between, so b.written() doesn't reflect pay
  // runs. It does show that the recorded remittance was left alone.
  EXPECT_EQ(b.written(), before);
}

TEST(Remittances, EveryRefusalLeavesNothingWritten) {
  Books b;
  auto ada = march_books(b);
  b.stored_run("2026-02-20", {{.employee_id = ada, .gross = 1000, .federal = 5}}, "", RunState::draft);
  b.stored_run("2026-02-27", {{.employee_id = ada, .gross = 1000, .federal = 5}}, "", RunState::voided);
  // The month has a posted run but owes nothing, so there is no amount to post. It gets past the
  // payroll check and is refused by the journal's own rule on the number of lines.
  b.stored_run("2026-05-22", {{.employee_id = ada, .gross = 1000}});  // exempt from everything, no tax
  ASSERT_TRUE(b.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery')"));
  struct Case {
    const char* month;
    const char* paid;
    const char* message;
  };
  // The month 2026-3 isn't refused as invalid; it simply matches no month with pay. February has
  // just a draft and a voided run, which count as no posted payroll. The paid date must be a real
  // calendar date with zero-padded parts.
  for (auto [m, paid, message] : {
           Case{"26-03", "2026-04-10", "Invalid month."},
           Case{"", "2026-04-10", "Invalid month."},
           Case{"202", "2026-04-10", "Invalid month."},
           Case{"2026-3", "2026-04-10", "There's no posted payroll for that month."},
           Case{"2026-02", "2026-03-10", "There's no posted payroll for that month."},
           Case{"2026-03", "2026-02-30", "Enter the date you paid."},
           Case{"2026-03", "2026-4-10", "Enter the date you paid."},
           Case{"2026-03", "", "Enter the date you paid."},
           Case{"2026-05", "2026-06-10", "A journal entry needs at least two lines."},
       }) {
    auto before = b.written();
    EXPECT_EQ(failure(runs::record_remittance(b.conn, m, paid)), message) << m << " " << paid;
    EXPECT_EQ(b.written(), before) << m;
  }

  // The lock includes its own last day, and it is the paid date that is tested against it, not the
  // month being remitted.
  ASSERT_TRUE(ledger::set_locked_through(b.conn, std::string("2026-04-10")));
  auto before = b.written();
  EXPECT_EQ(failure(runs::record_remittance(b.conn, "2026-03", "2026-04-10")),
            "The books are locked through 2026-04-10, so nothing dated 2026-04-10 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(b.written(), before);
  // The lock has to be lifted first, or the next refusal would be about the lock and not the
  // missing account.
  ASSERT_TRUE(ledger::set_locked_through(b.conn, std::nullopt));

  ASSERT_TRUE(b.conn.execute("UPDATE accounts SET number = '2229' WHERE number = '2220'"));
  EXPECT_EQ(failure(runs::record_remittance(b.conn, "2026-03", "2026-04-10")),
            "Account 2220 is missing from the chart of accounts.");
  EXPECT_EQ(b.written(), before);
}

TEST(Remittances, OnlyTheLinesMadeNeedTheirAccounts) {
  Books b;
  auto ada = b.person("Ada", "MacLeod");
  // Tax is 4000 + 2500 = 6500, with no CPP or EI. No line is made for account 2210, so its absence
  // mustn't stop the entry.
  b.stored_run("2026-06-19", {{.employee_id = ada, .gross = 50000, .federal = 4000, .provincial = 2500}});
  ASSERT_TRUE(b.conn.execute("UPDATE accounts SET number = '2219' WHERE number = '2210'"));
  auto entry = runs::record_remittance(b.conn, "2026-06", "2026-07-02");
  ASSERT_TRUE(entry) << failure(entry);
  EXPECT_EQ(entry_text(b, *entry),
            "2026-07-02|Payroll remittance for 2026-06|payroll_remittance|-|2220 Income tax 6500 0, 1010 Payment to "
            "Receiver General 0 6500");
}

TEST(Remittances, TotalsTooLargeForCentsAreRefused) {
  Books b;
  auto ada = b.person("Ada", "MacLeod");
  // This is 2 to the power of 62, so one fits in 64 bits but two add up to one more than the
  // maximum. In March the two runs overflow the CPP sum; in April CPP and EI each fit and only the
  // month's total overflows.
  constexpr auto big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
  b.stored_run("2026-03-20", {{.employee_id = ada, .gross = 1, .cpp = big}});
  b.stored_run("2026-03-27", {{.employee_id = ada, .gross = 1, .cpp = big}});
  b.stored_run("2026-04-24", {{.employee_id = ada, .gross = 1, .cpp = big, .ei = big}});
  EXPECT_EQ(failure(runs::remittances(b.conn, 2026)), "Amounts are too large.");
  EXPECT_EQ(failure(runs::record_remittance(b.conn, "2026-03", "2026-04-10")), "Amounts are too large.");
  EXPECT_EQ(b.count("SELECT count(*) FROM journal_entries"), 0);
}

TEST(Remittances, APayRunOfARemittedMonthCantBeVoided) {
  run_books::Books b;
  b.add(run_books::hourly("Ada", "MacLeod"));
  // The default run is paid on 2026-03-20, which puts it in the month remitted below. Voiding it
  // afterwards would leave a recorded payment that no longer matches its pay runs.
  auto run_id = b.run();
  ASSERT_TRUE(runs::post(b.conn, run_id));
  ASSERT_TRUE(runs::record_remittance(b.conn, "2026-03", "2026-04-10"));
  EXPECT_EQ(failure(runs::void_run(b.conn, run_id)),
            "The remittance for 2026-03 has already been recorded, so this pay run can't be voided. Correct it in a "
            "later pay run instead.");
  EXPECT_EQ(b.detail(run_id).run.status, "posted");
}
