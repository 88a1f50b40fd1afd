#include "db/sqlite.hpp"

namespace db {

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    conn_ = std::exchange(other.conn_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

namespace {
Status check(sqlite3* conn, int rc) {
  if (rc == SQLITE_OK) return {};
  return fail(Error::database(conn));
}
}  // namespace

Status Statement::bind(int index, std::int64_t value) { return check(conn_, sqlite3_bind_int64(stmt_, index, value)); }
Status Statement::bind(int index, double value) { return check(conn_, sqlite3_bind_double(stmt_, index, value)); }
Status Statement::bind(int index, std::string_view value) {
  return check(conn_, sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Status Statement::bind(int index, std::nullopt_t) { return check(conn_, sqlite3_bind_null(stmt_, index)); }
Status Statement::bind_blob(int index, const void* data, std::size_t size) {
  return check(conn_, sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(Error::database(conn_));
}

Status Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(row.error());
    if (!*row) return {};
  }
}

Status Statement::reset() {
  sqlite3_reset(stmt_);
  return check(conn_, sqlite3_clear_bindings(stmt_));
}

std::string Statement::text(int col) const {
  auto data = sqlite3_column_text(stmt_, col);
  if (!data) return {};
  return std::string(reinterpret_cast<const char*>(data), sqlite3_column_bytes(stmt_, col));
}

std::optional<std::string> Statement::optional_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::optional<std::int64_t> Statement::optional_int64(int col) const {
  if (is_null(col)) return std::nullopt;
  return int64(col);
}

std::string Statement::blob(int col) const {
  auto data = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
  if (!data) return {};
  return std::string(data, sqlite3_column_bytes(stmt_, col));
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  if (handle_) sqlite3_close_v2(std::exchange(handle_, nullptr));
}

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    Error error = handle ? Error::database(handle) : Error::database(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(handle);
    return fail(error);
  }
  sqlite3_extended_result_codes(handle, 1);
  Connection conn(handle);
  if (sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
      sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
    return fail(Error::database(handle));
  return conn;
}

Status Connection::exec(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  Error error = Error::database(sqlite3_extended_errcode(handle_), message ? message : sqlite3_errmsg(handle_));
  sqlite3_free(message);
  return fail(error);
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(Error::database(handle_));
  return Statement(handle_, stmt);
}

TimeLimit::TimeLimit(Connection& conn, std::chrono::milliseconds limit) : conn_(conn) {
  restart(limit);
  // Checked every thousand virtual-machine steps: cheap, and far finer than any limit used.
  sqlite3_progress_handler(conn_.handle(), 1000, &TimeLimit::on_progress, this);
}

TimeLimit::~TimeLimit() { sqlite3_progress_handler(conn_.handle(), 0, nullptr, nullptr); }

void TimeLimit::restart(std::chrono::milliseconds limit) { deadline_ = std::chrono::steady_clock::now() + limit; }

int TimeLimit::on_progress(void* self) {
  return std::chrono::steady_clock::now() > static_cast<TimeLimit*>(self)->deadline_ ? 1 : 0;
}

Result<Transaction> Transaction::begin(Connection& conn) {
  if (auto begun = conn.exec("BEGIN DEFERRED"); !begun) return fail(begun.error());
  return Transaction(&conn);
}

Transaction::~Transaction() {
  if (conn_ && conn_->in_transaction()) (void)conn_->exec("ROLLBACK");
}

Status Transaction::commit() {
  Connection* conn = std::exchange(conn_, nullptr);
  if (auto done = conn->exec("COMMIT"); !done) {
    if (conn->in_transaction()) (void)conn->exec("ROLLBACK");
    return done;
  }
  return {};
}

}  // namespace db
