#include "db/rows.hpp"

namespace db::rows {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

Status expect(const db::Statement& row, int col, int wanted) {
  if (col < 0 || col >= row.column_count())
    return fail(Error::database("Invalid column index: " + std::to_string(col)));
  int type = sqlite3_column_type(row.handle(), col);
  if (type == wanted) return {};
  return fail(Error::database("Invalid column type " + std::string(type_name(type)) +
                              " at index: " + std::to_string(col) + ", name: " + row.column_name(col)));
}

}  // namespace

Result<std::int64_t> int64(const db::Statement& row, int col) {
  BEX_TRY(expect(row, col, SQLITE_INTEGER));
  return row.int64(col);
}

Result<bool> boolean(const db::Statement& row, int col) {
  BEX_TRY(expect(row, col, SQLITE_INTEGER));
  return row.int64(col) != 0;
}

Result<std::string> text(const db::Statement& row, int col) {
  BEX_TRY(expect(row, col, SQLITE_TEXT));
  return row.text(col);
}

Result<std::optional<std::int64_t>> optional_int64(const db::Statement& row, int col) {
  if (row.is_null(col)) return std::nullopt;
  BEX_ASSIGN(auto value, int64(row, col));
  return value;
}

Result<std::optional<std::string>> optional_text(const db::Statement& row, int col) {
  if (row.is_null(col)) return std::nullopt;
  BEX_ASSIGN(auto value, text(row, col));
  return value;
}

Result<std::string> bytes(const db::Statement& row, int col) {
  BEX_TRY(expect(row, col, SQLITE_BLOB));
  return row.blob(col);
}

}  // namespace db::rows
