#pragma once
// Reading queries strictly: columns by position with their types checked, single-row
// lookups bound with exactly their parameters, and lists read whole or not at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace db::rows {

// Each fails with a database-kind error on a column of another type or a NULL where a value
// is needed.
Result<std::int64_t> int64(const db::Statement& row, int col);
Result<bool> boolean(const db::Statement& row, int col);
Result<std::string> text(const db::Statement& row, int col);
Result<std::optional<std::int64_t>> optional_int64(const db::Statement& row, int col);
Result<std::optional<std::string>> optional_text(const db::Statement& row, int col);
Result<std::string> bytes(const db::Statement& row, int col);

// Prepares the statement and binds the values as ?1, ?2 …; a statement with another number
// of parameters fails before it runs.
template <class... Ts>
Result<db::Statement> bound(db::Connection& conn, std::string_view sql, const Ts&... values) {
  BEX_ASSIGN(auto stmt, conn.prepare(sql));
  if (sqlite3_bind_parameter_count(stmt.handle()) != static_cast<int>(sizeof...(Ts)))
    return fail(Error::database("The statement expects " + std::to_string(sqlite3_bind_parameter_count(stmt.handle())) +
                                " parameters, not " + std::to_string(sizeof...(Ts)) + "."));
  BEX_TRY(stmt.bind_all(values...));
  return stmt;
}

// Reads the first row with read(stmt) -> Result<T>; none when the query gives no row.
template <class F, class... Ts>
auto lookup(db::Connection& conn, std::string_view sql, F&& read, const Ts&... values)
    -> Result<std::optional<typename std::invoke_result_t<F, const db::Statement&>::value_type>> {
  using T = typename std::invoke_result_t<F, const db::Statement&>::value_type;
  BEX_ASSIGN(auto stmt, bound(conn, sql, values...));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return std::optional<T>();
  BEX_ASSIGN(T value, read(stmt));
  return std::optional<T>(std::move(value));
}

// An aggregate that always has its one row (COUNT, SUM, EXISTS …).
template <class... Ts>
Result<std::int64_t> aggregate(db::Connection& conn, std::string_view sql, const Ts&... values) {
  BEX_ASSIGN(auto stmt, bound(conn, sql, values...));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return fail(db::Connection::no_rows());
  return int64(stmt, 0);
}

// Every row of the statement through read(stmt) -> Result<T>; the first failure drops the rest.
template <class T, class F>
Result<std::vector<T>> read_all(db::Statement& stmt, F&& read) {
  std::vector<T> out;
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return out;
    BEX_ASSIGN(T value, read(stmt));
    out.push_back(std::move(value));
  }
}

}  // namespace db::rows
