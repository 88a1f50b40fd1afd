#pragma once
// The one failure type of the application logic. It reaches the pages as its message text.
#include <expected>
#include <string>
#include <string_view>

struct sqlite3;

class Error {
public:
  enum class Kind { Database, Io, Shell, Json, Invalid, NoCompany };

  static Error invalid(std::string_view message) { return Error(Kind::Invalid, std::string(message)); }
  static Error no_company() { return Error(Kind::NoCompany, {}); }
  static Error io(std::string_view message) { return Error(Kind::Io, std::string(message)); }
  static Error shell(std::string_view message) { return Error(Kind::Shell, std::string(message)); }
  static Error json(std::string_view message) { return Error(Kind::Json, std::string(message)); }
  // A failure reported by SQLite, with its (extended) result code.
  static Error database(int result_code, std::string_view message);
  // The current failure of a connection.
  static Error database(sqlite3* handle);
  // A failure of the database layer itself (no row, a value of the wrong type).
  static Error database(std::string_view message) { return database(-1, message); }

  Kind kind() const { return kind_; }
  // SQLite's extended result code for a database failure, else -1.
  int database_code() const { return code_; }
  std::string message() const;
  // The JSON string a failed command answers with.
  std::string to_json() const;

private:
  Error(Kind kind, std::string text, int code = -1) : kind_(kind), text_(std::move(text)), code_(code) {}
  Kind kind_;
  std::string text_;
  int code_;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> invalid(std::string_view message) { return fail(Error::invalid(message)); }

// Propagates a failure: TRY(auto x, expr) is not offered on purpose; use these two.
#define BEX_TRY(expr)                                                   \
  do {                                                                  \
    if (auto bex_try_result = (expr); !bex_try_result)                  \
      return std::unexpected<Error>(std::move(bex_try_result).error()); \
  } while (0)

#define BEX_CONCAT_INNER(a, b) a##b
#define BEX_CONCAT(a, b) BEX_CONCAT_INNER(a, b)
#define BEX_ASSIGN_IMPL(tmp, decl, expr)                           \
  auto tmp = (expr);                                               \
  if (!tmp) return std::unexpected<Error>(std::move(tmp).error()); \
  decl = std::move(*tmp)
// BEX_ASSIGN(auto value, expression) declares value from a Result or returns its failure.
#define BEX_ASSIGN(decl, expr) BEX_ASSIGN_IMPL(BEX_CONCAT(bex_assign_, __LINE__), decl, expr)
