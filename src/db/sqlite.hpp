#pragma once
// Thin RAII wrapper over the SQLite C API. Every failure is an Error of the Database kind.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "error.hpp"

namespace db {

// What a row reader reads: its answer, or the value of the Result it answers.
template <class T>
struct read_row {
  using type = T;
  static constexpr bool checked = false;
};
template <class T>
struct read_row<Result<T>> {
  using type = T;
  static constexpr bool checked = true;
};

class Statement {
public:
  Statement() = default;
  Statement(sqlite3* conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}
  Statement(Statement&& other) noexcept { *this = std::move(other); }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binding, 1-based as in SQLite.
  Status bind(int index, std::int64_t value);
  Status bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Status bind(int index, unsigned value) { return bind(index, static_cast<std::int64_t>(value)); }
  Status bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Status bind(int index, double value);
  Status bind(int index, std::string_view value);
  Status bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Status bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Status bind(int index, std::nullopt_t);
  Status bind_blob(int index, const void* data, std::size_t size);
  template <class T>
  Status bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, std::nullopt);
    return bind(index, *value);
  }
  template <class... Ts>
  Status bind_all(const Ts&... values) {
    int index = 0;
    Status status;
    ((status ? (void)(status = bind(++index, values)) : (void)0), ...);
    return status;
  }

  // Steps once: true when a row is available, false when done.
  Result<bool> step();
  // Steps to the end, discarding rows.
  Status run();
  // Steps to the end, handing each row to visit(*this); a visit that answers a failure stops there.
  template <class Visit>
  Status each(Visit&& visit) {
    for (;;) {
      auto row = step();
      if (!row) return std::unexpected(row.error());
      if (!*row) return {};
      if constexpr (!std::is_void_v<std::invoke_result_t<Visit&, Statement&>>) {
        if (auto done = visit(*this); !done) return std::unexpected(done.error());
      } else {
        visit(*this);
      }
    }
  }
  // Steps to the end and answers every row as read(*this) reads it; read may answer a value or
  // a Result, whose first failure stops there.
  template <class Read>
  auto collect(Read&& read) {
    using Answer = std::invoke_result_t<Read&, Statement&>;
    using Row = typename read_row<Answer>::type;
    std::vector<Row> rows;
    auto done = each([&](Statement& stmt) -> Status {
      if constexpr (read_row<Answer>::checked) {
        auto row = read(stmt);
        if (!row) return std::unexpected(row.error());
        rows.push_back(std::move(*row));
      } else {
        rows.push_back(read(stmt));
      }
      return {};
    });
    if (!done) return Result<std::vector<Row>>(std::unexpected(done.error()));
    return Result<std::vector<Row>>(std::move(rows));
  }
  Status reset();

  bool is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t int64(int col) const { return sqlite3_column_int64(stmt_, col); }
  double real(int col) const { return sqlite3_column_double(stmt_, col); }
  bool boolean(int col) const { return int64(col) != 0; }
  std::string text(int col) const;
  std::optional<std::string> optional_text(int col) const;
  std::optional<std::int64_t> optional_int64(int col) const;
  std::string blob(int col) const;
  int column_count() const { return sqlite3_column_count(stmt_); }
  std::string column_name(int col) const { return sqlite3_column_name(stmt_, col); }

  sqlite3_stmt* handle() const { return stmt_; }

private:
  sqlite3* conn_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
  Connection() = default;
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens (flags as for sqlite3_open_v2) with extended result codes switched on, in defensive
  // mode and with trusted_schema off, so that no file can reach past SQL or have its schema
  // call functions that aren't harmless.
  static Result<Connection> open(const std::filesystem::path& path, int flags);

  sqlite3* handle() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void close();

  // Runs one or more statements with no parameters.
  Status exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);

  // Prepares and binds.
  template <class... Ts>
  Result<Statement> query(std::string_view sql, const Ts&... values) {
    auto stmt = prepare(sql);
    if (!stmt) return stmt;
    if (auto bound = stmt->bind_all(values...); !bound) return std::unexpected(bound.error());
    return stmt;
  }
  // Runs one statement to its end; answers the number of rows changed.
  template <class... Ts>
  Result<int> execute(std::string_view sql, const Ts&... values) {
    auto stmt = query(sql, values...);
    if (!stmt) return std::unexpected(stmt.error());
    if (auto done = stmt->run(); !done) return std::unexpected(done.error());
    return sqlite3_changes(handle_);
  }
  // The single value of the first row; "Query returned no rows" when there is none.
  template <class... Ts>
  Result<std::int64_t> query_int64(std::string_view sql, const Ts&... values) {
    auto stmt = query(sql, values...);
    if (!stmt) return std::unexpected(stmt.error());
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::unexpected(no_rows());
    return stmt->int64(0);
  }
  template <class... Ts>
  Result<std::optional<std::string>> query_optional_text(std::string_view sql, const Ts&... values) {
    auto stmt = query(sql, values...);
    if (!stmt) return std::unexpected(stmt.error());
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<std::string>();
    return stmt->optional_text(0);
  }

  std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }
  int changes() const { return sqlite3_changes(handle_); }
  bool in_transaction() const { return handle_ && !sqlite3_get_autocommit(handle_); }

  static Error no_rows() { return Error::database("Query returned no rows"); }

private:
  sqlite3* handle_ = nullptr;
};

// While it lives, any statement on the connection that runs past the limit is interrupted
// (SQLITE_INTERRUPT): for work on a file whose schema isn't trusted yet.
class TimeLimit {
public:
  TimeLimit(Connection& conn, std::chrono::milliseconds limit);
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;
  ~TimeLimit();
  // Starts the limit afresh for the next statement.
  void restart(std::chrono::milliseconds limit);

private:
  static int on_progress(void* self);
  Connection& conn_;
  std::chrono::steady_clock::time_point deadline_;
};

// A transaction begun with BEGIN DEFERRED; rolled back on destruction unless committed.
class Transaction {
public:
  static Result<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Status commit();

private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  Connection* conn_;
};

// Runs op(conn) inside a transaction; commits on success, rolls back on failure.
template <class F>
auto in_transaction(Connection& conn, F&& op) -> decltype(op(conn)) {
  auto tx = Transaction::begin(conn);
  if (!tx) return std::unexpected(tx.error());
  auto result = op(conn);
  if (!result) return result;
  if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
  return result;
}

}  // namespace db
