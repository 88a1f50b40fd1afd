/*
 * Tests recurring entries against a new company file each time: storing and validating them,
 * posting or skipping their dates, changing them and deleting them. The helpers build a valid rent
 * entry and turn results into plain values, so a test can say what differs from the ordinary case.
 * The tests share one idea of the schedule: each post or skip moves an entry on by one date
 * counted from its start date, and an entry is finished once its next date is past its end date.
 * Refused calls are checked for their message and for leaving both schedule and journal as they
 * were.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "ledger/manual_entries.hpp"
#include "recurring/recurring.hpp"

using recurring::RecurringInput;
using recurring_test::Books;

namespace {

// A valid input of two balanced lines, monthly with no end unless told otherwise. The spaces
// around the memo are there to be trimmed when it is stored.
RecurringInput rent(Books& books, std::string start, std::string frequency = "monthly",
                    std::optional<std::string> end = std::nullopt) {
  return RecurringInput{"  Office rent  ", std::move(frequency), std::move(start), std::move(end),
                        books.rent_lines(150000)};
}

std::int64_t create(Books& books, const RecurringInput& input) {
  auto id = recurring::create(books.conn, input);
  EXPECT_TRUE(id) << id.error().message();
  // A failure is recorded on the line above and 0 is returned, so the caller carries on without
  // dereferencing an empty result.
  return id ? *id : 0;
}

std::string next_date(Books& books, std::int64_t id) {
  auto entry = recurring::get(books.conn, id);
  // On failure the error text is returned in place of a date, so a comparison with an expected
  // date fails and shows the reason.
  return entry ? entry->next_date : "error: " + entry.error().message();
}

// Success gives an empty string, so one comparison can cover accepted and refused calls alike. The
// template below does the same for results that carry a value.
std::string message(const Status& s) { return s ? "" : s.error().message(); }
template <class T>
std::string message(const Result<T>& r) {
  return r ? "" : r.error().message();
}

// Keeps the order of the entries, because the tests compare it as well as the ids.
std::vector<std::int64_t> ids_of(const std::vector<recurring::Recurring>& entries) {
  std::vector<std::int64_t> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

}  // namespace

TEST(Recurring, CreateStoresTrimmedInputAndReadsBackWithLines) {
  Books books;
  auto input = rent(books, "2025-01-31", "monthly", std::string("2025-12-31"));
  input.lines[0].description = "  Rent for the month ";
  auto id = create(books, input);
  auto entry = recurring::get(books.conn, id);
  ASSERT_TRUE(entry) << entry.error().message();
  EXPECT_EQ(entry->memo, "Office rent");
  EXPECT_EQ(entry->frequency, "monthly");
  EXPECT_EQ(entry->start_date, "2025-01-31");
  // Nothing has been posted or skipped yet, so the next date is the start date itself.
  EXPECT_EQ(entry->next_date, "2025-01-31");
  EXPECT_EQ(entry->end_date, "2025-12-31");
  EXPECT_FALSE(entry->finished);
  // The amount is the total of one side of the entry, not of both lines together.
  EXPECT_EQ(entry->amount_cents, 150000);
  ASSERT_EQ(entry->lines.size(), 2u);
  EXPECT_EQ(entry->lines[0].account_number, "6100");
  EXPECT_EQ(entry->lines[0].account_name, "Rent");
  EXPECT_EQ(entry->lines[0].description, "Rent for the month");
  EXPECT_EQ(entry->lines[0].debit_cents, 150000);
  EXPECT_EQ(entry->lines[1].account_number, "1010");
  EXPECT_EQ(entry->lines[1].credit_cents, 150000);
  EXPECT_EQ(message(recurring::get(books.conn, id + 1)), "That recurring entry doesn't exist.");
}

// Every case starts from a valid input and changes one thing, except the one that breaks two rules
// to show which is reported first.
TEST(Recurring, ValidationReportsTheFirstRuleBroken) {
  Books books;
  struct Case {
    std::string name;
    std::function<void(RecurringInput&)> change;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"frequency", [](RecurringInput& i) { i.frequency = "fortnightly"; }, "Choose how often it repeats."},
           {"frequency before date",
            [](RecurringInput& i) {
              // Both the frequency and the date are wrong here, and the frequency is the one
              // reported.
              i.frequency = "";
              i.start_date = "x";
            },
            "Choose how often it repeats."},
           {"start date", [](RecurringInput& i) { i.start_date = "2025-02-30"; }, "Enter a valid date (YYYY-MM-DD)."},
           {"one line", [](RecurringInput& i) { i.lines.pop_back(); }, "A journal entry needs at least two lines."},
           {"unbalanced", [](RecurringInput& i) { i.lines[1].credit_cents = 1; },
            "Debits ($1500.00) and credits ($0.01) must be equal."},
           {"end date", [](RecurringInput& i) { i.end_date = "2025-13-01"; },
            "Enter a valid end date (YYYY-MM-DD), or leave it blank."},
           {"blank end date", [](RecurringInput& i) { i.end_date = "   "; },
            "Enter a valid end date (YYYY-MM-DD), or leave it blank."},
           {"end before start", [](RecurringInput& i) { i.end_date = "2025-01-30"; },
            "The end date is before the first date."},
           {"end on start", [](RecurringInput& i) { i.end_date = "2025-01-31"; }, ""},
           {"empty end", [](RecurringInput& i) { i.end_date = ""; }, ""},
       }) {
    // Built anew for each case, so a change made by one case cannot carry over into the next.
    auto input = rent(books, "2025-01-31");
    c.change(input);
    // An empty expected text means the input must be accepted. An end date equal to the start
    // passes, while one day earlier does not; spaces alone are refused, though an empty string is
    // allowed.
    EXPECT_EQ(message(recurring::create(books.conn, input)), c.expected) << c.name;
  }
  // Only the two valid inputs were stored; an empty end date is no end date.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_entries"), 2);
  // Of the two stored, the one ending on its start date keeps that date; the empty one is stored
  // as NULL.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_entries WHERE end_date IS NULL"), 1);
}

// Each date is counted from the January 31 anchor and cut to the length of its month. Counting
// from the previous date instead would stay on the 29th after February.
TEST(Recurring, MonthlyOnThe31stThroughALeapFebruaryMovesOneDatePerPostOrSkip) {
  Books books;
  auto id = create(books, rent(books, "2024-01-31"));
  ASSERT_TRUE(recurring::post_as_is(books.conn, {id}));
  EXPECT_EQ(next_date(books, id), "2024-02-29");
  ASSERT_TRUE(recurring::skip(books.conn, id));
  EXPECT_EQ(next_date(books, id), "2024-03-31");  // never March 29
  ASSERT_TRUE(recurring::post_as_is(books.conn, {id}));
  EXPECT_EQ(next_date(books, id), "2024-04-30");
  ASSERT_TRUE(recurring::skip(books.conn, id));
  EXPECT_EQ(next_date(books, id), "2024-05-31");
  // The posted entries are ordinary manual entries on the dates due.
  auto posted = ledger::list_journal_entries(books.conn, "2024-01-01", "2024-12-31");
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->size(), 2u);
  // Of the four dates handled, January and March were posted and February and April skipped, so
  // the journal holds just these two.
  EXPECT_EQ((*posted)[0].date, "2024-01-31");
  EXPECT_EQ((*posted)[1].date, "2024-03-31");
  EXPECT_EQ((*posted)[0].source, "manual");
  EXPECT_EQ((*posted)[0].memo, "Office rent");
  // A posted entry carries no link back to its schedule, which is why deleting the schedule later
  // can leave it alone.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_id IS NOT NULL"), 0);
}

TEST(Recurring, DueAndListJudgeAgainstTheCallersToday) {
  Books books;
  auto past = create(books, rent(books, "2020-03-15"));
  auto later = create(books, rent(books, "2025-06-01"));
  auto once = create(books, rent(books, "2019-01-01", "monthly", std::string("2019-01-01")));
  // Start and end are the same day, so one skip moves the next date to 2019-02-01, past the end,
  // and finishes it.
  ASSERT_TRUE(recurring::skip(books.conn, once));  // finished now

  auto due = [&](const std::string& today) {
    auto entries = recurring::due(books.conn, today);
    EXPECT_TRUE(entries);
    return entries ? ids_of(*entries) : std::vector<std::int64_t>{};
  };
  // The day before finds nothing and the day itself finds one entry, so the comparison includes
  // today. The finished entry stays out even though its next date is earlier than any of these.
  EXPECT_EQ(due("2020-03-14"), std::vector<std::int64_t>{});
  EXPECT_EQ(due("2020-03-15"), std::vector<std::int64_t>{past});
  EXPECT_EQ(due("2025-06-01"), (std::vector<std::int64_t>{past, later}));
  // However many dates have passed, one is due at a time, until it is handled.
  EXPECT_EQ(next_date(books, past), "2020-03-15");

  auto all = recurring::list(books.conn);
  ASSERT_TRUE(all);
  // Finished entries are listed after the active ones: the last has the earliest next date of the
  // three and still comes at the end.
  EXPECT_EQ(ids_of(*all), (std::vector<std::int64_t>{past, later, once}));
  EXPECT_TRUE(all->back().finished);
  EXPECT_EQ(all->back().next_date, "2019-02-01");
}

TEST(Recurring, AFinishedEntryRefusesPostingAndSkipping) {
  Books books;
  // Weekly with a single permitted date. Posting moves it from March 10 to March 17, which is
  // after the end date.
  auto id = create(books, rent(books, "2025-03-10", "weekly", std::string("2025-03-10")));
  auto entry = recurring::get(books.conn, id);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->finished);  // a date equal to the end date is still due
  ASSERT_TRUE(recurring::post_as_is(books.conn, {id}));
  entry = recurring::get(books.conn, id);
  EXPECT_TRUE(entry->finished);
  EXPECT_EQ(entry->next_date, "2025-03-17");
  EXPECT_EQ(message(recurring::skip(books.conn, id)), "This recurring entry has ended.");
  EXPECT_EQ(message(recurring::post_as_is(books.conn, {id})), "This recurring entry has ended.");
  // The two refused calls added nothing; only the first posting is in the journal.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 1);
}

TEST(Recurring, PostingAChangedEntryMovesTheScheduleAndLeavesTheRecurringLines) {
  Books books;
  auto id = create(books, rent(books, "2025-01-15"));
  ledger::NewJournalEntry changed{"2025-01-20", "Rent, late", books.rent_lines(160000)};
  // The entry posted may differ from the stored one in date, memo and amounts. The recurring entry
  // supplies only the schedule, which still moves by one date.
  auto entry_id = recurring::post(books.conn, id, changed);
  ASSERT_TRUE(entry_id) << entry_id.error().message();
  auto posted = ledger::get_journal_entry(books.conn, *entry_id);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->date, "2025-01-20");
  EXPECT_EQ(posted->lines[0].debit_cents, 160000);
  auto entry = recurring::get(books.conn, id);
  // The schedule follows its own start date, not the day actually posted: January 15 gives
  // February 15, although the entry was dated January 20.
  EXPECT_EQ(entry->next_date, "2025-02-15");
  // The stored amount is still 150000, so the 160000 applied to that one posting alone.
  EXPECT_EQ(entry->amount_cents, 150000);
  EXPECT_EQ(entry->memo, "Office rent");
  // Posting does not wait for the date to come.
  ASSERT_TRUE(recurring::post(books.conn, id, changed));
  EXPECT_EQ(next_date(books, id), "2025-03-15");
}

TEST(Recurring, ARefusedPostLeavesTheScheduleWhereItWas) {
  Books books;
  // The lock includes its last day, so an entry due on exactly 2025-01-31 is refused.
  books.lock_through("2025-01-31");
  auto locked = create(books, rent(books, "2025-01-31"));
  EXPECT_EQ(message(recurring::post_as_is(books.conn, {locked})),
            "The books are locked through 2025-01-31, so nothing dated 2025-01-31 can be posted, changed or voided. "
            "To change that period, move the lock date in Settings.");
  EXPECT_EQ(next_date(books, locked), "2025-01-31");
  // A locked date can still be skipped.
  ASSERT_TRUE(recurring::skip(books.conn, locked));
  // Skipping writes nothing to the journal, so the lock does not stand in its way. The next date
  // is cut to February 28, as 2025 is not a leap year.
  EXPECT_EQ(next_date(books, locked), "2025-02-28");

  auto inactive = create(books, rent(books, "2025-02-01"));
  // Switched off after the entry was created, because here it is the posting that must notice the
  // account is inactive.
  books.deactivate("6100");
  EXPECT_EQ(message(recurring::post_as_is(books.conn, {inactive})), "Line 1: that account is inactive.");
  EXPECT_EQ(next_date(books, inactive), "2025-02-01");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 0);
  // The entry passed in is empty, yet the message is about the unknown id, so the recurring entry
  // is looked up before the journal entry is checked.
  EXPECT_EQ(message(recurring::post(books.conn, inactive + 1, {})), "That recurring entry doesn't exist.");
}

TEST(Recurring, PostAsIsKeepsWhatItPostedBeforeAFailure) {
  Books books;
  auto first = create(books, rent(books, "2025-04-01"));
  auto second = create(books, rent(books, "2025-04-02"));
  auto third = create(books, rent(books, "2025-04-03"));
  books.lock_through("2025-04-02");
  // first is locked too, so order them: third posts, second fails, first is untouched.
  EXPECT_EQ(message(recurring::post_as_is(books.conn, {third, second, first})).substr(0, 34),
            "The books are locked through 2025-");
  // Each id is handled by itself and in the order given. The third had already moved on a month
  // when the second failed, and its posting is kept, not rolled back.
  EXPECT_EQ(next_date(books, third), "2025-05-03");
  EXPECT_EQ(next_date(books, second), "2025-04-02");
  EXPECT_EQ(next_date(books, first), "2025-04-01");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 1);

  auto count = recurring::post_as_is(books.conn, {});
  ASSERT_TRUE(count);
  // An empty list is a success that posts nothing.
  EXPECT_EQ(*count, 0);
  // One id listed twice posts two successive dates.
  count = recurring::post_as_is(books.conn, {third, third});
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 2);
  // Its next date was May 3, so the two postings use May 3 and June 3 and leave July 3 as the
  // next.
  EXPECT_EQ(next_date(books, third), "2025-07-03");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE date IN ('2025-05-03', '2025-06-03')"), 2);
  EXPECT_EQ(message(recurring::post_as_is(books.conn, {third, 999})), "That recurring entry doesn't exist.");
  // The valid id came before the unknown one, so its July 3 date was posted and kept although the
  // call as a whole reports an error.
  EXPECT_EQ(next_date(books, third), "2025-08-03");
}

TEST(Recurring, PostAndRepeatCountsTheFirstDateAsDone) {
  Books books;
  ledger::NewJournalEntry entry{"2025-01-15", "Loan payment", books.rent_lines(50000)};
  auto input = RecurringInput{"Loan payment", "monthly", "2025-01-15", std::string("2025-01-31"), entry.lines};
  auto entry_id = recurring::post_and_repeat(books.conn, entry, input);
  ASSERT_TRUE(entry_id) << entry_id.error().message();
  auto all = recurring::list(books.conn);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  // The entry just posted stands for the first date, so the schedule starts with one date done and
  // waits for February 15. That is after the January 31 end date, so it is finished at once.
  EXPECT_EQ(all->front().next_date, "2025-02-15");
  EXPECT_TRUE(all->front().finished);
  EXPECT_EQ(books.count("SELECT done FROM recurring_entries"), 1);
  EXPECT_TRUE(ledger::get_journal_entry(books.conn, *entry_id));

  // A refused entry stores neither the entry nor the recurring entry.
  books.lock_through("2025-03-01");
  // Both dates move onto the lock's last day, so posting is refused. The end date is cleared next,
  // because January 31 would now fall before the start and fail for another reason.
  entry.date = input.start_date = "2025-03-01";
  input.end_date.reset();
  EXPECT_NE(message(recurring::post_and_repeat(books.conn, entry, input)), "");
  input.frequency = "daily";
  EXPECT_EQ(message(recurring::post_and_repeat(books.conn, entry, input)), "Choose how often it repeats.");
  // Both counts still stand at one, so neither refused call left a schedule without its entry or
  // an entry without its schedule.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_entries"), 1);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 1);
}

TEST(Recurring, UpdateRestartsTheScheduleAtTheNewAnchor) {
  Books books;
  auto id = create(books, rent(books, "2025-01-31"));
  ASSERT_TRUE(recurring::skip(books.conn, id));
  ASSERT_TRUE(recurring::skip(books.conn, id));
  // Two skips from January 31: February 28, then March 31.
  EXPECT_EQ(next_date(books, id), "2025-03-31");
  auto input = rent(books, "2025-04-30");
  // Replaces two lines with three that still balance: 9000 = 4000 + 5000.
  input.lines = {{books.account("6110"), "Hydro", 9000, 0},
                 {books.account("1010"), "", 0, 4000},
                 {books.account("1000"), "", 0, 5000}};
  ASSERT_TRUE(recurring::update(books.conn, id, input));
  // The two earlier skips are forgotten, and the new start date is the next one due.
  EXPECT_EQ(next_date(books, id), "2025-04-30");
  ASSERT_TRUE(recurring::skip(books.conn, id));
  EXPECT_EQ(next_date(books, id), "2025-05-30");
  ASSERT_TRUE(recurring::skip(books.conn, id));
  // The day now comes from the April 30 anchor, so May gives the 30th and not the 31st.
  EXPECT_EQ(next_date(books, id), "2025-06-30");
  auto entry = recurring::get(books.conn, id);
  ASSERT_EQ(entry->lines.size(), 3u);
  EXPECT_EQ(entry->amount_cents, 9000);
  // The update replaces the old lines; had it only added, there would be five.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_lines"), 3);

  EXPECT_EQ(message(recurring::update(books.conn, id + 7, input)), "That recurring entry doesn't exist.");
  input.end_date = "2025-01-01";
  EXPECT_EQ(message(recurring::update(books.conn, id, input)), "The end date is before the first date.");
  // A refused update leaves the schedule at the date reached by the skips above, not back at the
  // start date.
  EXPECT_EQ(next_date(books, id), "2025-06-30");
}

TEST(Recurring, DeleteTakesTheLinesAndLeavesPostedEntries) {
  Books books;
  auto id = create(books, rent(books, "2025-01-31"));
  ASSERT_TRUE(recurring::post_as_is(books.conn, {id}));
  ASSERT_TRUE(recurring::remove(books.conn, id));
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_entries"), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM recurring_lines"), 0);
  // The posted entry belongs to the journal, so it outlives the schedule it came from.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 1);
  // Removing is repeatable: an id already deleted, or one that never existed, is still a success.
  EXPECT_TRUE(recurring::remove(books.conn, id));
  EXPECT_TRUE(recurring::remove(books.conn, 12345));
}
