// Recurring entries and reconciliation driven through the built test host, as the pages drive them.
#include <gtest/gtest.h>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using Host = testing_support::TestHost;

// Wraps the message as the whole answer of a refused call, so comparing it with an invoke() result
// pins the exact wording and also fails if the answer carries another key.
Json err(const std::string& message) { return Json{{"err", message}}; }

// Member order matters: home is built first because host is constructed from its path, and on
// destruction host goes before the directory it was started on.
struct OpenCompany {
  testing_support::TempDir home;
  Host host{home.path()};
  std::map<std::string, std::int64_t> accounts;

  OpenCompany() {
    auto created =
        host.ok("create_company", {{"name", "Maple Books"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    host.ok("open_company", {{"file", created["file"]}});
    // Tests name accounts by chart number and the map turns that into this company's id. A number
    // missing from the list isn't caught here: operator[] would insert it with id 0 and the
    // command would be sent with that.
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
  }
  Json line(const std::string& number, std::int64_t debit, std::int64_t credit) {
    return {{"accountId", accounts[number]}, {"debitCents", debit}, {"creditCents", credit}};
  }
  // Posts a balanced two-line entry, the same cents debited to 1010 and credited to 4000, so each
  // call adds one debit line to the account the reconciliation test works on.
  std::int64_t post(const std::string& date, std::int64_t cents) {
    return host.ok("post_journal_entry",
                   {{"entry", {{"date", date}, {"lines", {line("1010", cents, 0), line("4000", 0, cents)}}}}});
  }
};

}  // namespace

TEST(TestHostLedgerTools, AMonthlyScheduleOnThe31stCrossesALeapFebruary) {
  OpenCompany company;
  ASSERT_GT(company.host.port(), 0);
  Json input{{"memo", "Rent"},
             {"frequency", "monthly"},
             {"startDate", "2024-01-31"},
             {"lines", {company.line("6100", 200000, 0), company.line("1010", 0, 200000)}}};
  auto id = company.host.ok("create_recurring", {{"input", input}});
  // The day before the start date nothing is due yet.
  EXPECT_EQ(company.host.ok("due_recurring", {{"today", "2024-01-30"}}), Json::array());
  EXPECT_EQ(company.host.ok("post_recurring_as_is", {{"ids", {id}}}), 1);
  // Posting moves the schedule one month on. February 2024 has no 31st, so the date is cut back to
  // the 29th.
  EXPECT_EQ(company.host.ok("get_recurring", {{"id", id}})["nextDate"], "2024-02-29");
  EXPECT_EQ(company.host.ok("skip_recurring", {{"id", id}}), nullptr);
  // The skip gives March 31 and not March 29, so the day is taken from the schedule's start on the
  // 31st and not from the shortened February date.
  EXPECT_EQ(company.host.ok("get_recurring", {{"id", id}})["nextDate"], "2024-03-31");
  EXPECT_EQ(company.host.ok("post_recurring_as_is", {{"ids", {id}}}), 1);
  // By year end April and several later dates have passed, yet the schedule comes back as one row
  // at its earliest unposted date, April 30.
  auto due = company.host.ok("due_recurring", {{"today", "2024-12-31"}});
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0]["nextDate"], "2024-04-30");
  // Two entries, from the January and March postings. The skipped February date moved the schedule
  // without writing to the journal.
  EXPECT_EQ(company.host.ok("list_journal_entries", {{"from", "2024-01-01"}, {"to", "2024-12-31"}}).size(), 2u);
  EXPECT_EQ(company.host.invoke("skip_recurring", {{"id", 404}}), err("That recurring entry doesn't exist."));
}

TEST(TestHostLedgerTools, ATickBatchWithALineTickedElsewhereAppliesNothing) {
  OpenCompany company;
  ASSERT_GT(company.host.port(), 0);
  company.post("2025-01-05", 1000);
  company.post("2025-01-20", 2000);
  // The statement balance of 1000 equals the January 5 amount alone, so ticking that one line is
  // enough to finish while the 2000 of January 20 stays open.
  auto jan = company.host.ok("start_reconciliation",
                             {{"accountId", company.accounts["1010"]},
                              {"statement", {{"statementDate", "2025-01-31"}, {"statementBalanceCents", 1000}}}});
  auto detail = company.host.ok("get_reconciliation", {{"id", jan}});
  ASSERT_EQ(detail["lines"].size(), 2u);
  std::int64_t first = detail["lines"][0]["lineId"], second = detail["lines"][1]["lineId"];
  company.host.ok("set_reconciliation_cleared", {{"id", jan}, {"lineIds", {first}}, {"cleared", true}});
  EXPECT_EQ(company.host.ok("finish_reconciliation", {{"id", jan}})["reconciliation"]["status"], "finished");

  auto feb = company.host.ok("start_reconciliation",
                             {{"accountId", company.accounts["1010"]},
                              {"statement", {{"statementDate", "2025-02-28"}, {"statementBalanceCents", 3000}}}});
  // The free line stands first in the batch and the one held by January second. Applying ids one
  // by one would tick the free line before reaching the refusal, which the checks below would show
  // as a cleared line and a nonzero total.
  EXPECT_EQ(
      company.host.invoke("set_reconciliation_cleared", {{"id", feb}, {"lineIds", {second, first}}, {"cleared", true}}),
      err("An entry couldn't be changed. Reopen the reconciliation and try again."));
  detail = company.host.ok("get_reconciliation", {{"id", feb}});
  // The line ticked in finished January is no longer offered, so just the January 20 line remains
  // for February.
  ASSERT_EQ(detail["lines"].size(), 1u);
  EXPECT_EQ(detail["lines"][0]["cleared"], false);
  EXPECT_EQ(detail["clearedCents"], 0);
  // The entry of a ticked line is held fast in the journal, even once its reconciliation is finished.
  auto ticked_entry = company.host.ok("get_reconciliation", {{"id", jan}})["lines"][0]["entryId"];
  EXPECT_EQ(company.host.invoke("void_journal_entry", {{"id", ticked_entry}}),
            err("This entry is ticked in the reconciliation of 1010 \u00b7 Chequing Account (statement dated "
                "2025-01-31), so it can't be voided. Untick it there first (or undo that reconciliation)."));
}
