#include "db/schema_shape.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace db {

namespace {

using Shape = std::vector<std::string>;

// Another program writing the same scripts may lay the text out otherwise.
std::string collapse_white_space(std::string_view sql) {
  std::string out;
  bool in_space = false;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      in_space = true;
      continue;
    }
    if (in_space && !out.empty()) out.push_back(' ');
    in_space = false;
    out.push_back(c);
  }
  return out;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string cell(const Statement& stmt, int col) { return stmt.is_null(col) ? std::string("\x01") : stmt.text(col); }

// Every row of a schema pragma about one object, each as one line under the given prefix.
Status add_rows(Connection& conn, Shape& shape, const std::string& prefix, std::string_view sql,
                const std::string& arg) {
  BEX_ASSIGN(Statement stmt, conn.query(sql, arg));
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    std::string line = prefix;
    for (int c = 0; c < stmt.column_count(); ++c) line += "|" + cell(stmt, c);
    shape.push_back(std::move(line));
  }
}

Status add_columns(Connection& conn, Shape& shape, const std::string& table) {
  BEX_ASSIGN(Statement stmt, conn.query("SELECT cid, name, type, \"notnull\", dflt_value, pk, hidden "
                                        "FROM pragma_table_xinfo(?1)",
                                        table));
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    // Older scripts declared text keys without NOT NULL; either form is ours.
    bool text_key = stmt.int64(5) > 0 && upper(stmt.text(2)) == "TEXT";
    std::string not_null = text_key ? "?" : cell(stmt, 3);
    shape.push_back("column|" + table + "|" + cell(stmt, 0) + "|" + cell(stmt, 1) + "|" + cell(stmt, 2) + "|" +
                    not_null + "|" + cell(stmt, 4) + "|" + cell(stmt, 5) + "|" + cell(stmt, 6));
  }
}

Status add_table(Connection& conn, Shape& shape, const std::string& table) {
  BEX_TRY(add_rows(conn, shape, "table|" + table,
                   "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE schema = 'main' AND name = ?1", table));
  BEX_TRY(add_columns(conn, shape, table));
  BEX_TRY(add_rows(conn, shape, "foreign-key|" + table,
                   "SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete, match "
                   "FROM pragma_foreign_key_list(?1)",
                   table));
  BEX_ASSIGN(Statement indexes,
             conn.query("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1)", table));
  for (;;) {
    BEX_ASSIGN(bool row, indexes.step());
    if (!row) break;
    std::string index = indexes.text(0);
    shape.push_back("table-index|" + table + "|" + index + "|" + cell(indexes, 1) + "|" + cell(indexes, 2) + "|" +
                    cell(indexes, 3));
    BEX_TRY(add_rows(conn, shape, "index-column|" + index,
                     "SELECT seqno, cid, name, \"desc\", coll, key FROM pragma_index_xinfo(?1)", index));
  }
  return {};
}

bool is_internal(const std::string& type, const std::string& name, bool has_sql) {
  // SQLite's own tables hold statistics and counters, never code; unique and key indexes
  // are compared through their table.
  if (type == "table")
    return name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat2" || name == "sqlite_stat3" ||
           name == "sqlite_stat4";
  return type == "index" && !has_sql && name.starts_with("sqlite_autoindex_");
}

Result<Shape> shape_of(Connection& conn) {
  Shape shape;
  BEX_ASSIGN(Statement objects, conn.prepare("SELECT type, name, tbl_name, sql FROM main.sqlite_master"));
  std::vector<std::string> tables;
  for (;;) {
    BEX_ASSIGN(bool row, objects.step());
    if (!row) break;
    std::string type = objects.text(0), name = objects.text(1);
    if (is_internal(type, name, !objects.is_null(3))) continue;
    std::string sql = collapse_white_space(objects.text(3));
    if (type == "table" && !upper(sql).starts_with("CREATE VIRTUAL")) {
      shape.push_back("object|table|" + name + "|" + objects.text(2));
      tables.push_back(name);
    } else {
      // Views, triggers and indexes are ours only with the very text of the scripts.
      shape.push_back("object|" + type + "|" + name + "|" + objects.text(2) + "|" + sql);
    }
  }
  for (const auto& table : tables) BEX_TRY(add_table(conn, shape, table));
  std::sort(shape.begin(), shape.end());
  return shape;
}

Result<Shape> fresh_shape(int version) {
  static std::mutex mutex;
  static std::map<int, Shape> made;
  std::lock_guard lock(mutex);
  if (auto found = made.find(version); found != made.end()) return found->second;
  BEX_ASSIGN(Connection fresh, Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
  BEX_TRY(migrate(fresh, version));
  BEX_ASSIGN(Shape shape, shape_of(fresh));
  return made.emplace(version, std::move(shape)).first->second;
}

}  // namespace

Result<bool> has_scripted_schema(Connection& conn, int version) {
  if (version < 0 || version > schema_version) return false;
  BEX_ASSIGN(Shape expected, fresh_shape(version));
  auto found = shape_of(conn);
  // A schema that SQLite can't read through (a table of an unknown module) isn't ours either.
  if (!found) return found.error().database_code() == SQLITE_INTERRUPT ? fail(found.error()) : Result<bool>(false);
  return *found == expected;
}

}  // namespace db
