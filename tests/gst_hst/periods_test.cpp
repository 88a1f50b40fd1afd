/*
 * Checks how a fiscal year is cut into reporting periods and what each period shows: bounds, due
 * date, live figures, status and any filed return. The first date passed to periods picks the
 * fiscal year, and the second, today, decides the status. The start month and frequency kept in
 * company_info shape the layout, so the tests change those and ask again. Returns are matched to
 * periods by start date, and they are filed, paid and voided between calls to watch the same
 * period change.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "gst_hst/payments.hpp"
#include "gst_hst/periods.hpp"

using namespace gst_tests;

namespace {

// Equality and the stream operator below let gtest compare whole layouts and print readable dates
// when they differ.
struct Bounds {
  std::string start, end, due;
  bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << b.start << ".." << b.end << " due " << b.due;
}

std::vector<Bounds> bounds_of(const std::vector<gst_hst::Period>& periods) {
  std::vector<Bounds> out;
  for (const auto& p : periods) out.push_back({p.start, p.end, p.due_date});
  return out;
}

// The date that picks the fiscal year is fixed, so with a January start the result covers 2025 and
// today is what varies.
std::vector<std::string> statuses(db::Connection& conn, const std::string& today) {
  auto periods = gst_hst::periods(conn, "2025-05-01", today);
  EXPECT_TRUE(periods) << failure(periods);
  std::vector<std::string> out;
  if (periods)
    for (const auto& p : *periods) out.push_back(p.status);
  return out;
}

}  // namespace

TEST(GstHstPeriods, QuarterlyYearWithDueDatesFiguresAndFiledReturns) {
  Books books;
  books.post_two_quarters();
  auto periods = gst_hst::periods(books.conn, "2025-05-01", "2025-07-31");
  ASSERT_TRUE(periods) << failure(periods);
  EXPECT_EQ(bounds_of(*periods), (std::vector<Bounds>{{"2025-01-01", "2025-03-31", "2025-04-30"},
                                                      {"2025-04-01", "2025-06-30", "2025-07-31"},
                                                      {"2025-07-01", "2025-09-30", "2025-10-31"},
                                                      {"2025-10-01", "2025-12-31", "2026-01-31"}}));
  // On 07-31 Q1 is past its due date of 04-30, Q2 is on its due date and so not yet overdue, and
  // the last two quarters haven't ended.
  EXPECT_EQ(statuses(books.conn, "2025-07-31"), (std::vector<std::string>{"overdue", "due", "open", "open"}));
  // Net is collected tax less input tax: 24700 - 39000 = -14300, a refund.
  const auto& q2 = (*periods)[1].figures;
  EXPECT_EQ(std::vector<std::int64_t>({q2.sales_cents, q2.collected_cents, q2.itc_cents, q2.net_cents}),
            std::vector<std::int64_t>({190000, 24700, 39000, -14300}));
  EXPECT_FALSE((*periods)[0].filed);

  // Filed with instalments, then paid in part: the stored return with its balance and paid figure.
  auto q1 = gst_hst::file(books.conn, {"2025-01-01", "2025-03-31", "2025-04-28", 1000});
  ASSERT_TRUE(q1) << failure(q1);
  ASSERT_TRUE(gst_hst::record_payment(books.conn, {"2025-04-29", books.chequing, 5000, *q1, ""}));
  // This second payment is voided so that the paid figure has to stay at 5000 instead of 5800.
  auto voided = gst_hst::record_payment(books.conn, {"2025-04-29", books.chequing, 800, *q1, ""});
  ASSERT_TRUE(voided);
  ASSERT_TRUE(gst_hst::void_payment(books.conn, *voided));
  // A later entry in the quarter changes its live figures but not the filed ones.
  books.post("2025-03-20", {dr(books.receivables, 11300), cr(books.sales, 10000), cr(books.collected, 1300)});

  auto after = gst_hst::periods(books.conn, "2025-05-01", "2025-07-31");
  ASSERT_TRUE(after) << failure(after);
  EXPECT_EQ(statuses(books.conn, "2025-07-31"), (std::vector<std::string>{"filed", "due", "open", "open"}));
  // The filed return keeps sales of 120000 and net tax of 7800. Its balance is 7800 - 1000 of
  // instalments = 6800; the 5000 paid is reported beside the balance, not taken off it. The live
  // figures include the later entry: 120000 + 10000 = 130000 and 7800 + 1300 = 9100.
  const auto& period = (*after)[0];
  ASSERT_TRUE(period.filed);
  EXPECT_EQ(period.filed->id, *q1);
  EXPECT_EQ(period.filed->filed_date, "2025-04-28");
  EXPECT_EQ(period.filed->figures.sales_cents, 120000);
  EXPECT_EQ(period.filed->figures.net_cents, 7800);
  EXPECT_EQ(period.filed->instalments_cents, 1000);
  EXPECT_EQ(period.filed->balance_cents, 6800);
  EXPECT_EQ(period.filed->paid_cents, 5000);
  EXPECT_EQ(period.figures.sales_cents, 130000);
  EXPECT_EQ(period.figures.net_cents, 9100);

  // A refund on the Q2 return counts negative: nothing is left outstanding.
  auto q2_return = gst_hst::file(books.conn, {"2025-04-01", "2025-06-30", "2025-07-02"});
  ASSERT_TRUE(q2_return) << failure(q2_return);
  ASSERT_TRUE(gst_hst::record_payment(books.conn, {"2025-08-01", books.chequing, -14300, *q2_return, ""}));
  auto filed_q2 = gst_hst::filed_for(books.conn, "2025-04-01");
  // There are two layers: the call can fail, and a successful call can still hold no return. Both
  // are tested before the double dereference.
  ASSERT_TRUE(filed_q2 && *filed_q2);
  EXPECT_EQ((*filed_q2)->balance_cents, -14300);
  EXPECT_EQ((*filed_q2)->paid_cents, -14300);

  // A voided return no longer marks its period.
  auto nil = gst_hst::file(books.conn, {"2025-07-01", "2025-09-30", "2025-10-01"});
  ASSERT_TRUE(nil);
  // Q3 fell due on 10-31, so on 11-01 it would be overdue. A live return takes precedence over the
  // dates, and voiding it brings the overdue status back.
  EXPECT_EQ(statuses(books.conn, "2025-11-01")[2], "filed");
  ASSERT_TRUE(gst_hst::void_return(books.conn, *nil));
  EXPECT_EQ(statuses(books.conn, "2025-11-01")[2], "overdue");
  auto none = gst_hst::filed_for(books.conn, "2025-07-01");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(GstHstPeriods, StatusTurnsOnTheLastDayAndTheDueDate) {
  Books books;
  // Q1 ends on 03-31 and is due on 04-30. It stays open through its last day, is due from the next
  // day through the due date, and is overdue after that. A today long before the period starts
  // also gives open.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2025-03-30", "open"}, {"2025-03-31", "open"},    {"2025-04-01", "due"},
      {"2025-04-30", "due"},  {"2025-05-01", "overdue"}, {"2024-06-01", "open"},
  };
  for (const auto& [today, status] : cases) EXPECT_EQ(statuses(books.conn, today)[0], status) << today;
}

TEST(GstHstPeriods, FiscalYearsAndFrequenciesLayOutTheirPeriods) {
  Books books;
  struct Case {
    int start_month;
    std::string frequency, date;
    std::vector<Bounds> want;
  };
  // A date belongs to the fiscal year that began most recently: with an April start, 2025-02-15
  // falls in the year begun 2024-04-01. The two December cases sit on either side of a year
  // boundary. Quarterly periods fall due at the end of the following month, annual ones at the end
  // of the third month after, so 2025-11-30 gives 2026-02-28.
  const std::vector<Case> cases = {
      {4,
       "quarterly",
       "2025-02-15",
       {{"2024-04-01", "2024-06-30", "2024-07-31"},
        {"2024-07-01", "2024-09-30", "2024-10-31"},
        {"2024-10-01", "2024-12-31", "2025-01-31"},
        {"2025-01-01", "2025-03-31", "2025-04-30"}}},
      {1, "annual", "2025-07-04", {{"2025-01-01", "2025-12-31", "2026-03-31"}}},
      {12, "annual", "2025-11-30", {{"2024-12-01", "2025-11-30", "2026-02-28"}}},
      {12, "annual", "2025-12-01", {{"2025-12-01", "2026-11-30", "2027-02-28"}}},
      {11, "annual", "2024-01-10", {{"2023-11-01", "2024-10-31", "2025-01-31"}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(books.conn.execute("UPDATE company_info SET fiscal_year_start_month = ?1", c.start_month));
    ASSERT_TRUE(gst_hst::set_frequency(books.conn, c.frequency));
    auto periods = gst_hst::periods(books.conn, c.date, c.date);
    ASSERT_TRUE(periods) << failure(periods);
    EXPECT_EQ(bounds_of(*periods), c.want) << c.frequency << " " << c.date;
  }

  ASSERT_TRUE(books.conn.execute("UPDATE company_info SET fiscal_year_start_month = 1"));
  ASSERT_TRUE(gst_hst::set_frequency(books.conn, "monthly"));
  auto monthly = gst_hst::periods(books.conn, "2024-02-10", "2024-02-10");
  ASSERT_TRUE(monthly);
  ASSERT_EQ(monthly->size(), 12u);
  // February 2024 ends on the 29th but is due on 03-31: the due date is the last day of the next
  // month, not the same day number.
  EXPECT_EQ(bounds_of(*monthly)[1], (Bounds{"2024-02-01", "2024-02-29", "2024-03-31"}));
  EXPECT_EQ(bounds_of(*monthly)[11], (Bounds{"2024-12-01", "2024-12-31", "2025-01-31"}));
}

TEST(GstHstPeriods, FrequencyWordsAndDatesAreChecked) {
  Books books;
  // New books give quarterly periods, so starting from annual makes a refused word that fell back
  // to quarterly visible.
  ASSERT_TRUE(books.conn.execute("UPDATE company_info SET gst_hst_frequency = 'annual'"));
  // Words must match exactly; neither case nor a leading blank is forgiven, and a refusal leaves
  // the stored word alone.
  for (std::string word : {"Monthly", "yearly", "", " quarterly"}) {
    EXPECT_EQ(failure(gst_hst::set_frequency(books.conn, word)), "Choose monthly, quarterly or annual.") << word;
    EXPECT_EQ(*gst_hst::frequency(books.conn), "annual");
  }
  ASSERT_TRUE(gst_hst::set_frequency(books.conn, "quarterly"));
  EXPECT_EQ(*gst_hst::frequency(books.conn), "quarterly");

  // The bad value moves from the first date to the second, which shows that both are checked.
  EXPECT_EQ(failure(gst_hst::periods(books.conn, "2025-02-30", "2025-01-01")), "Enter a valid date (YYYY-MM-DD).");
  EXPECT_EQ(failure(gst_hst::periods(books.conn, "2025-01-01", "today")), "Enter a valid date (YYYY-MM-DD).");
}

TEST(GstHstPeriods, ALiveReturnShowsOnThePeriodStartingWithItAfterAChangeOfFrequency) {
  Books books;
  books.post_two_quarters();
  ASSERT_TRUE(gst_hst::file(books.conn, {"2025-01-01", "2025-03-31", "2025-04-01"}));
  ASSERT_TRUE(gst_hst::set_frequency(books.conn, "monthly"));
  auto periods = gst_hst::periods(books.conn, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(periods);
  // January starts on the same day as the quarterly return, so it shows that return although their
  // end dates differ.
  ASSERT_TRUE((*periods)[0].filed);
  EXPECT_EQ((*periods)[0].filed->figures.collected_cents, 13000);  // the quarter as filed
  EXPECT_EQ((*periods)[0].figures.collected_cents, 13000);         // January alone
  EXPECT_EQ((*periods)[1].status, "overdue");                      // February: covered, but not its own return
  // February shows no return, yet it can't be filed: the overlap check looks at the whole span of
  // the live return, not just its start.
  EXPECT_EQ(failure(gst_hst::file(books.conn, {"2025-02-01", "2025-02-28", "2025-03-01"})),
            "A return for 2025-01-01 to 2025-03-31 is already filed, and it overlaps this period.");
}
