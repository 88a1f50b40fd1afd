#include "support/table_rows.hpp"

#include <gtest/gtest.h>

namespace testing_support {

TableRows all_rows(db::Connection& conn) {
  TableRows out;
  auto tables =
      conn.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  EXPECT_TRUE(tables);
  while (tables && *tables->step()) {
    std::string table = tables->text(0);
    auto rows = conn.prepare("SELECT * FROM \"" + table + "\" ORDER BY rowid");
    if (!rows) rows = conn.prepare("SELECT * FROM \"" + table + "\" ORDER BY 1");
    EXPECT_TRUE(rows) << table;
    auto& list = out[table];
    while (rows && *rows->step()) {
      std::string line;
      for (int c = 0; c < rows->column_count(); ++c)
        line += (rows->is_null(c) ? std::string("NULL") : rows->text(c)) + "|";
      list.push_back(line);
    }
  }
  return out;
}

}  // namespace testing_support
