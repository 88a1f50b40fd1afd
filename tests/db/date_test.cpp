/*
 * Holds the date rule to one list of good and bad texts, first through db::is_valid_date and then
 * through real date columns, so that the function and the schema can't drift apart. A last test
 * reads the stored schema text to see that its date checks use the normalising form.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "db/connection.hpp"
#include "schema_helpers.hpp"
#include "support/temp_dir.hpp"

namespace {

struct DateCase {
  std::string text;
  bool valid;
};

// SQLite's date() hands some impossible days back unchanged, so these are the cases that matter.
const DateCase date_cases[] = {
    {"2024-02-29", true},
    {"2024-01-05", true},
    {"0000-01-01", true},
    {"9999-12-31", true},
    {"2023-02-29", false},
    {"2024-02-30", false},
    {"2024-04-31", false},
    {"2024-02-31", false},
    {"2024-02-32", false},
    {"2024-13-01", false},
    {"2024-1-5", false},
    {"2024/01/05", false},
    {"2024-01-05 ", false},
    {" 2024-01-05", false},
    {"2024-01-05T00:00", false},
    {"now", false},
    {"", false},
    {"2460000.5", false},
};

class Dates : public ::testing::Test {
protected:
  void SetUp() override {
    auto opened = db::open(dir / "books.sqlite");
    ASSERT_TRUE(opened) << opened.error().message();
    conn = std::move(*opened);
  }
  testing_support::TempDir dir;
  db::Connection conn;
};

TEST_F(Dates, IsValidDateAcceptsOnlyRealCalendarDatesInCanonicalForm) {
  for (const auto& c : date_cases) {
    auto valid = db::is_valid_date(conn, c.text);
    ASSERT_TRUE(valid) << c.text << ": " << valid.error().message();
    EXPECT_EQ(*valid, c.valid) << "'" << c.text << "'";
  }
}

TEST_F(Dates, DateColumnsApplyTheSameRule) {
  // The row must exist first, or the updates below would match nothing and succeed for bad dates
  // too.
  ASSERT_TRUE(conn.exec("INSERT INTO company_info (id, name) VALUES (1, 'Harbour Books')"));
  // A required date column and a nullable one.
  for (const auto& c : date_cases) {
    auto entry = conn.execute("INSERT INTO journal_entries (date) VALUES (?1)", c.text);
    EXPECT_EQ(bool(entry), c.valid) << "journal_entries.date '" << c.text << "'";
    if (!entry) {
      EXPECT_EQ(entry.error().kind(), Error::Kind::Database);
    }

    auto locked = conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", c.text);
    EXPECT_EQ(bool(locked), c.valid) << "company_info.locked_through '" << c.text << "'";
  }
  EXPECT_FALSE(conn.execute("INSERT INTO journal_entries (date) VALUES (NULL)"));
  EXPECT_TRUE(conn.execute("UPDATE company_info SET locked_through = NULL WHERE id = 1"));
}

TEST_F(Dates, EveryDateCheckOfTheSchemaNormalisesTheDay) {
  // A check of the form date(x) alone would let 2023-02-29 through on this SQLite.
  const std::regex bare_date(R"((^|[^a-z_])date\(\s*[a-z_]+\s*\))");
  int checked = 0;
  for (auto& sql : schema_test::column_texts(conn, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL")) {
    // Matches date(x) with a lone column name; a second argument, as in date(x, '+0 days'), keeps
    // it from matching.
    EXPECT_FALSE(std::regex_search(sql, bare_date)) << sql;
    // Counts occurrences, not statements, as one table can have several date columns.
    for (auto at = sql.find("'+0 days')"); at != std::string::npos; at = sql.find("'+0 days')", at + 1)) ++checked;
  }
  // A new date column needs its check and a higher number here.
  EXPECT_EQ(checked, 34);  // one for each date column
}

}  // namespace
