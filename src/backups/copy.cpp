#include "backups/copy.hpp"

#include <chrono>

#include "db/connection.hpp"
#include "db/schema_shape.hpp"
#include "files/paths.hpp"
#include "text/unicode.hpp"

namespace backups {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view not_a_backup = "That file isn't a Bexlor Accounting backup, or it's damaged.";
}

fs::path sqlite_path(const fs::path& path) {
  std::error_code ec;
  auto absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

Status write_copy(db::Connection& conn, const fs::path& target) {
  fs::path absolute = sqlite_path(target);
  std::string text = absolute.string();
  if (!text::is_valid_utf8(text) || !files::check_path(absolute))
    return invalid("The backup folder's name can't be used.");
  BEX_TRY(conn.execute("VACUUM INTO ?1", text));
  BEX_ASSIGN(auto copy, db::Connection::open(absolute, SQLITE_OPEN_READWRITE));
  BEX_TRY(copy.exec("PRAGMA journal_mode = DELETE"));
  copy.close();
  return {};
}

Result<std::string> check(const fs::path& path) {
  using namespace std::chrono_literals;
  // Read-only, and every statement under a time limit until the schema is known to be ours:
  // nothing in the file can change it or keep the program waiting.
  auto conn = db::Connection::open(sqlite_path(path), SQLITE_OPEN_READONLY);
  if (!conn) return invalid(not_a_backup);
  db::TimeLimit limit(*conn, 60s);  // the quick check reads every page of a large file
  {
    auto stmt = conn->prepare("PRAGMA quick_check");
    if (!stmt) return invalid(not_a_backup);
    auto row = stmt->step();
    if (!row || !*row || stmt->text(0) != "ok") return invalid(not_a_backup);
  }
  limit.restart(5s);
  BEX_ASSIGN(auto version, conn->query_int64("PRAGMA user_version"));
  // A negative version is as unknown to this program as a larger one.
  if (version < 0 || version > db::schema_version)
    return invalid(
        "This backup was made by a newer version of Bexlor Accounting. Update the program, then restore it.");
  limit.restart(5s);
  auto trusted = db::has_scripted_schema(*conn, static_cast<int>(version));
  if (!trusted || !*trusted) return invalid(not_a_backup);
  limit.restart(5s);
  auto stmt = conn->prepare("SELECT name FROM company_info WHERE id = 1");
  if (!stmt) return invalid(not_a_backup);
  auto row = stmt->step();
  if (!row || !*row || sqlite3_column_type(stmt->handle(), 0) != SQLITE_TEXT) return invalid(not_a_backup);
  return stmt->text(0);
}

}  // namespace backups
