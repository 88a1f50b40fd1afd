#pragma once
// Small readers over a company file for the schema tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace schema_test {

// Every value of the first column of a query, as text.
inline std::vector<std::string> column_texts(db::Connection& conn, const std::string& sql) {
  std::vector<std::string> values;
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt) << sql << ": " << stmt.error().message();
  if (!stmt) return values;
  for (;;) {
    auto row = stmt->step();
    EXPECT_TRUE(row) << sql;
    if (!row || !*row) break;
    values.push_back(stmt->is_null(0) ? "NULL" : stmt->text(0));
  }
  return values;
}

inline std::int64_t int_of(db::Connection& conn, const std::string& sql) {
  auto value = conn.query_int64(sql);
  EXPECT_TRUE(value) << sql << ": " << value.error().message();
  return value ? *value : -1;
}

inline std::vector<std::string> column_names(db::Connection& conn, const std::string& table) {
  return column_texts(conn, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// Runs sql, which must succeed.
inline void run(db::Connection& conn, const std::string& sql) {
  auto done = conn.exec(sql);
  ASSERT_TRUE(done) << sql << ": " << done.error().message();
}

}  // namespace schema_test
