#include <gtest/gtest.h>

#include "books.hpp"
#include "recurring/schedule.hpp"

using recurring_test::Books;

namespace {

std::string nth(Books& books, const std::string& start, const std::string& frequency, std::int64_t n) {
  auto date = recurring::occurrence(books.conn, start, frequency, n);
  return date ? *date : "error: " + date.error().message();
}

}  // namespace

TEST(Schedule, CountsEveryDateFromTheAnchorWithTheDayClamped) {
  Books books;
  struct Case {
    std::string start, frequency;
    std::vector<std::string> dates;  // n = 0, 1, 2, ...
  };
  for (const auto& c : std::vector<Case>{
           {"2025-01-31", "monthly", {"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31"}},
           {"2024-01-31", "monthly", {"2024-01-31", "2024-02-29", "2024-03-31"}},
           {"2024-02-29", "yearly", {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
           {"2024-11-30", "quarterly", {"2024-11-30", "2025-02-28", "2025-05-30", "2025-08-30", "2025-11-30"}},
           {"2023-11-30", "quarterly", {"2023-11-30", "2024-02-29"}},
           {"2024-12-30", "weekly", {"2024-12-30", "2025-01-06", "2025-01-13"}},
           {"2024-12-30", "biweekly", {"2024-12-30", "2025-01-13", "2025-01-27"}},
           {"2024-02-22", "weekly", {"2024-02-22", "2024-02-29", "2024-03-07"}},
           // Century years leap only when they divide by 400.
           {"1900-01-31", "monthly", {"1900-01-31", "1900-02-28"}},
           {"2000-01-31", "monthly", {"2000-01-31", "2000-02-29"}},
           {"2100-01-31", "monthly", {"2100-01-31", "2100-02-28"}},
           {"2024-12-15", "monthly", {"2024-12-15", "2025-01-15", "2025-02-15"}},
       })
    for (std::size_t n = 0; n < c.dates.size(); ++n)
      EXPECT_EQ(nth(books, c.start, c.frequency, static_cast<std::int64_t>(n)), c.dates[n])
          << c.frequency << " from " << c.start << ", n = " << n;
  // Far along the schedule the anchor still governs.
  EXPECT_EQ(nth(books, "2025-01-31", "monthly", 13), "2026-02-28");
  EXPECT_EQ(nth(books, "2025-01-31", "monthly", 14), "2026-03-31");
}

TEST(Schedule, RefusesUnknownFrequenciesAndUnreadableDates) {
  Books books;
  for (std::string word : {"Monthly", " monthly", "daily", ""})
    EXPECT_EQ(nth(books, "2025-01-31", word, 1), "error: Choose how often it repeats.") << word;
  EXPECT_EQ(nth(books, "20x5-01-31", "monthly", 1), "error: Enter a valid date (YYYY-MM-DD).");
  EXPECT_EQ(nth(books, "2025-01", "yearly", 1), "error: Enter a valid date (YYYY-MM-DD).");
  EXPECT_EQ(nth(books, "not a date", "weekly", 1), "error: Enter a valid date (YYYY-MM-DD).");
  // Past the calendar's end there is no date to store.
  EXPECT_EQ(nth(books, "9999-12-01", "monthly", 1), "error: Enter a valid date (YYYY-MM-DD).");
  EXPECT_EQ(nth(books, "9999-12-30", "weekly", 1), "error: Enter a valid date (YYYY-MM-DD).");
}

TEST(Schedule, LeapYearsByTheFourHundredRule) {
  for (auto [year, leap] : std::vector<std::pair<int, bool>>{
           {2024, true}, {2025, false}, {1900, false}, {2000, true}, {2100, false}, {2400, true}})
    EXPECT_EQ(recurring::is_leap_year(year), leap) << year;
  EXPECT_EQ(recurring::month_length(2024, 2), 29);
  EXPECT_EQ(recurring::month_length(2023, 2), 28);
  EXPECT_EQ(recurring::month_length(2025, 4), 30);
  EXPECT_EQ(recurring::month_length(2025, 12), 31);
}
