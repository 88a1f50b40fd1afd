/*
 * Checks the figures of a period, the filing of a return and its voiding, following the tax from
 * the ledger into account 2120 and back. Figures are read from the journal entries between two
 * dates. Filing stores them with any instalments and posts an entry that moves the tax accounts
 * into 2120; voiding posts the reverse and frees the period. The tests compare stored rows,
 * journal lines, account balances and row counts, and set the lock date where its effect is
 * wanted.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "gst_hst/periods.hpp"
#include "gst_hst/returns.hpp"

using namespace gst_tests;

namespace {

// The tests fill this by position. Net is written out rather than worked out from the other two,
// so a wrong subtraction or sign would show.
struct Expected {
  std::int64_t sales, collected, itc, net;
};

// The ASSERT leaves only this helper, not the test that calls it. It keeps a failed result from
// being dereferenced, and the label tells which case went wrong.
void expect_figures(const Result<gst_hst::Figures>& got, const Expected& want, const std::string& label) {
  ASSERT_TRUE(got) << label << ": " << failure(got);
  EXPECT_EQ(got->sales_cents, want.sales) << label;
  EXPECT_EQ(got->collected_cents, want.collected) << label;
  EXPECT_EQ(got->itc_cents, want.itc) << label;
  EXPECT_EQ(got->net_cents, want.net) << label;
}

// q runs from 1 to 4 and indexes the table as q - 1. The default filing date is the last day of
// Q4, and filing on the end date is accepted, so the default suits each quarter.
gst_hst::FileInput quarter(int q, std::string filed = "2025-12-31", std::int64_t instalments = 0) {
  static const char* bounds[][2] = {{"2025-01-01", "2025-03-31"},
                                    {"2025-04-01", "2025-06-30"},
                                    {"2025-07-01", "2025-09-30"},
                                    {"2025-10-01", "2025-12-31"}};
  return {bounds[q - 1][0], bounds[q - 1][1], std::move(filed), instalments};
}

// A filing and its reversal put the same memo on their lines, so one helper serves both.
const StoredLine line(std::string number, std::int64_t debit, std::int64_t credit) {
  return {std::move(number), "GST/HST return", debit, credit};
}

}  // namespace

TEST(GstHstFigures, LinesOfEachPeriodFromTheTaxAccountsAndRevenue) {
  Books books;
  books.post_two_quarters();
  struct Case {
    std::string start, end;
    Expected want;
  };
  // The full-year case is the sum of the three quarters that have entries: sales 120000 + 190000 +
  // 5000 = 315000, and net 7800 - 14300 = -6500. A year without entries gives zeros, not an error.
  const std::vector<Case> cases = {
      {"2025-01-01", "2025-03-31", {120000, 13000, 5200, 7800}},
      {"2025-04-01", "2025-06-30", {190000, 24700, 39000, -14300}},
      {"2025-07-01", "2025-09-30", {5000, 0, 0, 0}},
      // Both ends count: the exempt sale of 03-31 and the sale of 04-20.
      {"2025-03-31", "2025-04-20", {220000, 26000, 0, 26000}},
      {"2025-01-01", "2025-12-31", {315000, 37700, 44200, -6500}},
      {"2024-01-01", "2024-12-31", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) expect_figures(gst_hst::figures(books.conn, c.start, c.end), c.want, c.start);
}

TEST(GstHstFigures, SumsPastSixtyFourBitsAreRefused) {
  Books books;
  // Each credit fits in 64 bits by itself, but together they make INT64_MAX + 1.
  books.post("2025-01-10", {dr(books.cash, INT64_MAX), cr(books.collected, INT64_MAX)});
  books.post("2025-01-11", {dr(books.cash, 1), cr(books.collected, 1)});
  EXPECT_EQ(failure(gst_hst::figures(books.conn, "2025-01-01", "2025-03-31")), "Amounts are too large.");
  // Filing needs the same sums, so it has to stop with the same message and store no row.
  EXPECT_EQ(failure(gst_hst::file(books.conn, quarter(1))), "Amounts are too large.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns"), 0);
  // Revenue on line 101 likewise.
  books.post("2025-04-10", {dr(books.cash, INT64_MAX), cr(books.sales, INT64_MAX)});
  // Revenue is tested in another quarter so that January's oversized tax can't be what causes the
  // refusal.
  books.post("2025-04-11", {dr(books.cash, 1), cr(books.sales, 1)});
  EXPECT_EQ(failure(gst_hst::figures(books.conn, "2025-04-01", "2025-06-30")), "Amounts are too large.");
}

TEST(GstHstFigures, StarterCodesGiveOneCollectedAndOnePaidAccount) {
  Books books;
  auto accounts = gst_hst::tax_accounts(books.conn);
  ASSERT_TRUE(accounts);
  EXPECT_EQ(accounts->collected, std::vector<std::int64_t>{books.collected});
  EXPECT_EQ(accounts->paid, std::vector<std::int64_t>{books.paid});

  books.post_two_quarters();
  // Amounts are credits less debits, so the tax paid account comes out at -39000 where the return
  // shows input tax of 39000. Cash is no tax account and has 0 here, yet it still gets an entry
  // because it was asked for.
  auto amounts = gst_hst::activity(books.conn, {books.paid, books.cash, books.collected}, "2025-04-01", "2025-06-30");
  ASSERT_TRUE(amounts);
  EXPECT_EQ(*amounts, (gst_hst::Activity{{books.paid, -39000}, {books.cash, 0}, {books.collected, 24700}}));
}

TEST(GstHstFigures, AnAccountBothCollectedAndPaidCountsOnceAsCollected) {
  Books books;
  books.post_two_quarters();
  // Every code now takes tax paid into the collected account as well.
  ASSERT_TRUE(books.conn.execute("UPDATE tax_codes SET paid_account_id = collected_account_id"));
  // The shared account is listed on the collected side alone; on both sides, its movements would
  // enter the return twice.
  auto accounts = gst_hst::tax_accounts(books.conn);
  ASSERT_TRUE(accounts);
  EXPECT_EQ(accounts->collected, std::vector<std::int64_t>{books.collected});
  EXPECT_TRUE(accounts->paid.empty());
  books.post("2025-03-15", {dr(books.purchases, 10000), dr(books.collected, 1300), cr(books.payables, 11300)});
  // The purchase debits its 1300 of tax to the collected account, so collected falls from 13000 to
  // 11700. The 5200 in the former paid account no longer belongs to any tax code and drops out,
  // which leaves input tax at 0.
  expect_figures(gst_hst::figures(books.conn, "2025-01-01", "2025-03-31"), {120000, 11700, 0, 11700}, "Q1");

  auto id = gst_hst::file(books.conn, quarter(1));
  ASSERT_TRUE(id) << failure(id);
  auto entry = books.conn.query_int64("SELECT journal_entry_id FROM gst_hst_returns WHERE id = ?1", *id);
  ASSERT_TRUE(entry);
  // With input tax at 0 there is no line for 2110; the entry balances with two lines.
  EXPECT_EQ(books.lines_of(*entry), (std::vector<StoredLine>{line("2100", 11700, 0), line("2120", 0, 11700)}));
}

TEST(GstHstReturns, FilingPostsTheTaxIntoPayableOnThePeriodEnd) {
  Books books;
  books.post_two_quarters();
  // The instalments of 2500 are stored with the return but stay out of its entry: 2120 is credited
  // with 13000 - 5200 = 7800, not 5300.
  auto q1 = gst_hst::file(books.conn, quarter(1, "2025-04-20", 2500));
  ASSERT_TRUE(q1) << failure(q1);

  auto row = books.conn.query(
      "SELECT period_start, period_end, filed_date, sales_cents, collected_cents, itc_cents, instalments_cents, "
      "journal_entry_id, voided_at IS NULL, reversal_entry_id IS NULL FROM gst_hst_returns WHERE id = ?1",
      *q1);
  ASSERT_TRUE(row && *row->step());
  EXPECT_EQ(row->text(0), "2025-01-01");
  EXPECT_EQ(row->text(1), "2025-03-31");
  EXPECT_EQ(row->text(2), "2025-04-20");
  EXPECT_EQ(row->int64(3), 120000);
  EXPECT_EQ(row->int64(4), 13000);
  EXPECT_EQ(row->int64(5), 5200);
  EXPECT_EQ(row->int64(6), 2500);
  EXPECT_TRUE(row->boolean(8));
  EXPECT_TRUE(row->boolean(9));
  const auto entry = row->int64(7);

  // The entry is dated on the period end, not on the filing date of 04-20. That is also the day
  // that counts against the lock date.
  auto head = books.conn.query("SELECT date, memo, source, source_id FROM journal_entries WHERE id = ?1", entry);
  ASSERT_TRUE(head && *head->step());
  EXPECT_EQ(head->text(0), "2025-03-31");
  EXPECT_EQ(head->text(1), "GST/HST return, 2025-01-01 to 2025-03-31");
  EXPECT_EQ(head->text(2), "gst_hst_return");
  EXPECT_EQ(head->int64(3), *q1);
  EXPECT_EQ(books.lines_of(entry),
            (std::vector<StoredLine>{line("2100", 13000, 0), line("2110", 0, 5200), line("2120", 0, 7800)}));

  // More tax paid than collected: the 2120 line is a debit.
  auto q2 = gst_hst::file(books.conn, quarter(2, "2025-06-30"));
  ASSERT_TRUE(q2) << failure(q2);
  auto q2_entry = books.conn.query_int64("SELECT journal_entry_id FROM gst_hst_returns WHERE id = ?1", *q2);
  ASSERT_TRUE(q2_entry);
  // Input tax exceeds the collected tax by 39000 - 24700 = 14300, and that difference goes to 2120
  // on the debit side so the entry balances.
  EXPECT_EQ(books.lines_of(*q2_entry),
            (std::vector<StoredLine>{line("2100", 24700, 0), line("2110", 0, 39000), line("2120", 14300, 0)}));

  // The tax accounts are emptied into 2120; the filings themselves change no period's figures.
  EXPECT_EQ(books.balance(books.collected), 0);
  EXPECT_EQ(books.balance(books.paid), 0);
  // A debit balance counts as positive here, so the refund of 14300 less the 7800 owing leaves
  // 6500.
  EXPECT_EQ(books.balance(books.payable), 14300 - 7800);
  // The filing entry lies on 03-31, inside the quarter, and debits 2100 with 13000. If figures
  // counted it, collected tax would read 0 once the return was filed.
  expect_figures(gst_hst::figures(books.conn, "2025-01-01", "2025-03-31"), {120000, 13000, 5200, 7800}, "Q1 after");
  expect_figures(gst_hst::figures(books.conn, "2025-04-01", "2025-06-30"), {190000, 24700, 39000, -14300}, "Q2 after");
}

TEST(GstHstReturns, NilReturnStoresRevenueAndPostsNothingEvenWhenLocked) {
  Books books;
  books.post_two_quarters();
  // The lock covers the whole of Q3, yet the return can be filed: with no tax there is no journal
  // entry, and it is posting that the lock stops.
  books.lock("2025-09-30");
  const auto entries = books.count("SELECT COUNT(*) FROM journal_entries");
  auto q3 = gst_hst::file(books.conn, quarter(3, "2025-10-15"));
  ASSERT_TRUE(q3) << failure(q3);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), entries);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns WHERE journal_entry_id IS NULL AND sales_cents = 5000 "
                        "AND collected_cents = 0 AND itc_cents = 0 AND instalments_cents = 0"),
            1);

  // Voiding it posts nothing either, and the period can be filed again.
  ASSERT_TRUE(gst_hst::void_return(books.conn, *q3));
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), entries);
  EXPECT_EQ(
      books.count("SELECT COUNT(*) FROM gst_hst_returns WHERE voided_at IS NOT NULL AND reversal_entry_id IS NULL"), 1);
  auto again = gst_hst::file(books.conn, quarter(3, "2025-10-15"));
  ASSERT_TRUE(again) << failure(again);
  // Filing again adds a new row; the voided one stays in the table under its old id.
  EXPECT_NE(*again, *q3);
}

TEST(GstHstReturns, RefusalsInOrderStoreNothing) {
  Books books;
  books.post_two_quarters();
  ASSERT_TRUE(gst_hst::file(books.conn, quarter(1)));
  const auto monthly_feb = gst_hst::FileInput{"2025-02-01", "2025-02-28", "2025-03-01", 0};
  const std::string q1_overlap = "A return for 2025-01-01 to 2025-03-31 is already filed, and it overlaps this period.";
  struct Case {
    gst_hst::FileInput input;
    std::string message;
  };
  // Dates must be real and zero-padded, so both 2025-02-30 and 2025-6-30 are refused. The period
  // from 2024-10-01 to 2025-01-01 shares a single day with Q1, and that is enough for an overlap.
  // In the last case -14300 - INT64_MAX falls below INT64_MIN.
  const std::vector<Case> cases = {
      {{"2025-02-30", "2025-03-31", "2025-04-01"}, "Enter valid dates (YYYY-MM-DD)."},
      {{"2025-04-01", "2025-6-30", "2025-07-01"}, "Enter valid dates (YYYY-MM-DD)."},
      {{"2025-04-01", "2025-06-30", ""}, "Enter valid dates (YYYY-MM-DD)."},
      {{"2025-07-01", "2025-06-30", "2025-07-01"}, "The period must start on or before the day it ends."},
      {{"2025-04-01", "2025-06-30", "2025-06-29"}, "A return can only be filed after its period ends."},
      {{"2025-04-01", "2025-06-30", "2025-07-01", -1}, "Instalments can't be negative."},
      {quarter(1), q1_overlap},
      {monthly_feb, q1_overlap},
      {{"2024-10-01", "2025-01-01", "2025-01-02"}, q1_overlap},
      // Net tax of -14300 less instalments would leave the range of the balance.
      {quarter(2, "2025-07-01", INT64_MAX), "Amounts are too large."},
  };
  // The baseline includes the Q1 return and its entry, so each refusal has to leave the tables as
  // they are now.
  const auto returns = books.count("SELECT COUNT(*) FROM gst_hst_returns");
  const auto entries = books.count("SELECT COUNT(*) FROM journal_entries");
  for (const auto& c : cases) {
    EXPECT_EQ(failure(gst_hst::file(books.conn, c.input)), c.message)
        << c.input.period_start << " " << c.input.period_end;
    EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns"), returns);
    EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), entries);
  }

  // A period ending on the lock date can't be filed with amounts.
  books.lock("2025-06-30");
  // The entry would be dated 06-30, which the lock closes. The count below shows that no return
  // row is left behind without its entry.
  EXPECT_EQ(failure(gst_hst::file(books.conn, quarter(2))),
            "The books are locked through 2025-06-30, so nothing dated 2025-06-30 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns"), returns);

  // A monthly return inside a quarter blocks the quarter with its own dates.
  books.lock("2024-12-31");
  // The earlier lock date set just above reopens April, so this return can post. The quarter is
  // then refused with the dates of the live return, not the ones asked for.
  ASSERT_TRUE(gst_hst::file(books.conn, {"2025-04-01", "2025-04-30", "2025-05-01"}));
  EXPECT_EQ(failure(gst_hst::file(books.conn, quarter(2))),
            "A return for 2025-04-01 to 2025-04-30 is already filed, and it overlaps this period.");
}

TEST(GstHstReturns, VoidReversesTheEntryAndFreesThePeriod) {
  Books books;
  books.post_two_quarters();
  auto q1 = gst_hst::file(books.conn, quarter(1));
  ASSERT_TRUE(q1);
  ASSERT_TRUE(gst_hst::void_return(books.conn, *q1));

  auto row = books.conn.query("SELECT voided_at, reversal_entry_id FROM gst_hst_returns WHERE id = ?1", *q1);
  ASSERT_TRUE(row && *row->step());
  EXPECT_EQ(row->text(0).size(), 19u);  // YYYY-MM-DD HH:MM:SS
  const auto reversal = row->int64(1);
  auto head = books.conn.query("SELECT date, memo, source, source_id FROM journal_entries WHERE id = ?1", reversal);
  ASSERT_TRUE(head && *head->step());
  // The reversal takes the date of the original entry, not the day of the void, so both fall in
  // the same quarter.
  EXPECT_EQ(head->text(0), "2025-03-31");
  EXPECT_EQ(head->text(1), "Void: GST/HST return, 2025-01-01 to 2025-03-31");
  EXPECT_EQ(head->text(2), "gst_hst_return_void");
  EXPECT_EQ(head->int64(3), *q1);
  EXPECT_EQ(books.lines_of(reversal),
            (std::vector<StoredLine>{line("2100", 0, 13000), line("2110", 5200, 0), line("2120", 7800, 0)}));
  // The filing entry and its reversal are both left out of the figures, so the quarter reads the
  // same as before it was filed and can be filed again with the same amounts.
  expect_figures(gst_hst::figures(books.conn, "2025-01-01", "2025-03-31"), {120000, 13000, 5200, 7800}, "Q1");
  EXPECT_EQ(books.balance(books.payable), 0);

  EXPECT_EQ(failure(gst_hst::void_return(books.conn, *q1)), "This return has already been voided.");
  EXPECT_EQ(failure(gst_hst::void_return(books.conn, *q1 + 100)), "Return not found.");

  // Filed again, then locked: the void is refused by the reversal's lock check and nothing changes.
  auto again = gst_hst::file(books.conn, quarter(1));
  ASSERT_TRUE(again) << failure(again);
  books.lock("2025-03-31");
  EXPECT_EQ(failure(gst_hst::void_return(books.conn, *again)),
            "The books are locked through 2025-03-31, so nothing dated 2025-03-31 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  // The live return is the second filing; the first one stays voided.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM gst_hst_returns WHERE voided_at IS NULL"), 1);
}
