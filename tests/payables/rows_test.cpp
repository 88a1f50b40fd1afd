/*
 * Checks the column readers and statement helpers in db::rows against small queries on a test
 * database. Typed readers refuse a value of another type instead of converting it, and the
 * optional readers add only NULL as an accepted case. The helpers bind parameters, run a query and
 * pass its rows to a reader, so a wrong parameter count or one unreadable row comes back as an
 * error.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "db/rows.hpp"

using namespace payables_tests;

TEST(PayablesRows, ColumnsAreReadOnlyAsTheirOwnType) {
  Books books;
  auto stmt = books.conn.prepare("SELECT 7, 'text', NULL, 1.5, x'0102'");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*db::rows::int64(*stmt, 0), 7);
  EXPECT_EQ(*db::rows::boolean(*stmt, 0), true);
  EXPECT_EQ(*db::rows::text(*stmt, 1), "text");
  EXPECT_EQ(*db::rows::optional_int64(*stmt, 2), std::nullopt);
  EXPECT_EQ(*db::rows::optional_text(*stmt, 2), std::nullopt);
  EXPECT_EQ(*db::rows::bytes(*stmt, 4), std::string("\x01\x02"));
  // The kind of each failure, or Invalid when the read wrongly succeeded.
  auto kind = [](const auto& result) { return result ? Error::Kind::Invalid : result.error().kind(); };
  // Reading 1.5 as an integer is refused, not rounded to 1, and column 9 lies past the five
  // selected.
  const std::vector<Error::Kind> refused = {
      kind(db::rows::int64(*stmt, 1)),         kind(db::rows::int64(*stmt, 2)),
      kind(db::rows::int64(*stmt, 3)),         kind(db::rows::text(*stmt, 0)),
      kind(db::rows::text(*stmt, 2)),          kind(db::rows::boolean(*stmt, 1)),
      kind(db::rows::optional_text(*stmt, 0)), kind(db::rows::optional_int64(*stmt, 4)),
      kind(db::rows::bytes(*stmt, 1)),         kind(db::rows::int64(*stmt, 9)),
  };
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(refused[i], Error::Kind::Database) << i;
}

TEST(PayablesRows, StatementsTakeExactlyTheirParameters) {
  Books books;
  auto one = [](const db::Statement& row) { return db::rows::int64(row, 0); };
  EXPECT_EQ(*db::rows::lookup(books.conn, "SELECT ?1 + ?2", one, 1, 2), 3);
  auto too_few = db::rows::lookup(books.conn, "SELECT ?1 + ?2", one, 1);
  ASSERT_FALSE(too_few);
  EXPECT_EQ(too_few.error().kind(), Error::Kind::Database);
  EXPECT_FALSE(db::rows::lookup(books.conn, "SELECT ?1", one, 1, 2));
  // A query with no row succeeds with nullopt, so callers can tell it from an error.
  EXPECT_EQ(*db::rows::lookup(books.conn, "SELECT 1 WHERE 0", one), std::nullopt);
  auto list = db::rows::bound(books.conn, "SELECT 1 UNION ALL SELECT 'x' UNION ALL SELECT 3");
  ASSERT_TRUE(list);
  // The 'x' in the second row fails the whole read; the 1 before it isn't returned as a partial
  // list.
  EXPECT_FALSE(db::rows::read_all<std::int64_t>(*list, one));
}
