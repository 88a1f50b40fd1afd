#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/rows.hpp"

using namespace payables_tests;
namespace rows = payables::rows;

TEST(PayablesRows, ColumnsAreReadOnlyAsTheirOwnType) {
  Books books;
  auto stmt = books.conn.prepare("SELECT 7, 'text', NULL, 1.5, x'0102'");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(*rows::int64(*stmt, 0), 7);
  EXPECT_EQ(*rows::boolean(*stmt, 0), true);
  EXPECT_EQ(*rows::text(*stmt, 1), "text");
  EXPECT_EQ(*rows::optional_int64(*stmt, 2), std::nullopt);
  EXPECT_EQ(*rows::optional_text(*stmt, 2), std::nullopt);
  EXPECT_EQ(*rows::bytes(*stmt, 4), std::string("\x01\x02"));
  // The kind of each failure, or Invalid when the read wrongly succeeded.
  auto kind = [](const auto& result) { return result ? Error::Kind::Invalid : result.error().kind(); };
  const std::vector<Error::Kind> refused = {
      kind(rows::int64(*stmt, 1)),         kind(rows::int64(*stmt, 2)),          kind(rows::int64(*stmt, 3)),
      kind(rows::text(*stmt, 0)),          kind(rows::text(*stmt, 2)),           kind(rows::boolean(*stmt, 1)),
      kind(rows::optional_text(*stmt, 0)), kind(rows::optional_int64(*stmt, 4)), kind(rows::bytes(*stmt, 1)),
      kind(rows::int64(*stmt, 9)),
  };
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(refused[i], Error::Kind::Database) << i;
}

TEST(PayablesRows, StatementsTakeExactlyTheirParameters) {
  Books books;
  auto one = [](const db::Statement& row) { return rows::int64(row, 0); };
  EXPECT_EQ(*rows::lookup(books.conn, "SELECT ?1 + ?2", one, 1, 2), 3);
  auto too_few = rows::lookup(books.conn, "SELECT ?1 + ?2", one, 1);
  ASSERT_FALSE(too_few);
  EXPECT_EQ(too_few.error().kind(), Error::Kind::Database);
  EXPECT_FALSE(rows::lookup(books.conn, "SELECT ?1", one, 1, 2));
  EXPECT_EQ(*rows::lookup(books.conn, "SELECT 1 WHERE 0", one), std::nullopt);
  auto list = rows::bound(books.conn, "SELECT 1 UNION ALL SELECT 'x' UNION ALL SELECT 3");
  ASSERT_TRUE(list);
  EXPECT_FALSE(rows::read_all<std::int64_t>(*list, one));
}
