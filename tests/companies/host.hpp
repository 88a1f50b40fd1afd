#pragma once
// A data folder of its own, the open-company state and the command table, for the tests of
// company files and backups. Local time is set away from UTC so that local and UTC stamps differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"
#include "db/connection.hpp"
#include "support/command_runner.hpp"
#include "support/table_rows.hpp"
#include "support/temp_dir.hpp"

namespace company_tests {

namespace fs = std::filesystem;

inline const bool time_zone_set = [] {
  ::setenv("TZ", "America/St_Johns", 1);
  ::tzset();
  return true;
}();

struct Outcome {
  bool ok;
  Json value;  // the result, or the error's message text
};

struct Host {
  bool local_time_away_from_utc = time_zone_set;
  testing_support::TempDir temp;
  fs::path data = temp.path() / "data";
  fs::path documents = temp.path() / "Documents";
  testing_support::CommandRunner runner{data, documents};
  commands::AppState& state = runner.state;
  commands::Context& ctx = runner.context();
  const AppPaths& paths = ctx.paths;

  fs::path companies() const { return data / "companies"; }

  Outcome call(std::string_view name, const Json& args = Json::object()) {
    auto answer = runner.result(name, args);
    return {answer.has_value(), answer ? *answer : Json(answer.error().message())};
  }
  Json ok(std::string_view name, const Json& args = Json::object()) {
    auto outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << ": " << outcome.value.dump();
    return outcome.value;
  }
  std::string error(std::string_view name, const Json& args = Json::object()) {
    auto outcome = call(name, args);
    EXPECT_FALSE(outcome.ok) << name << " succeeded: " << outcome.value.dump();
    return outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump();
  }

  // Creates a company through the command and answers its file name.
  std::string create(const std::string& name, const std::vector<std::string>& modules = {}) {
    auto made = ok("create_company", {{"name", name}, {"fiscalYearStartMonth", 1}, {"modules", modules}});
    return made.value("file", "");
  }
};

inline db::Connection plain(const fs::path& path) {
  auto conn = db::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn) << (conn ? "" : conn.error().message());
  return std::move(*conn);
}

// Posts a balanced two-line entry directly, as the ledger would.
inline void post_entry(db::Connection& conn, const std::string& date, std::int64_t cents,
                       const std::string& source = "manual") {
  auto cash = conn.query_int64("SELECT id FROM accounts WHERE number = '1000'");
  auto sales = conn.query_int64("SELECT id FROM accounts WHERE number = '4000'");
  ASSERT_TRUE(cash && sales);
  ASSERT_TRUE(conn.execute("INSERT INTO journal_entries (date, memo, source) VALUES (?1, 'Sale', ?2)", date, source));
  auto entry = conn.last_insert_rowid();
  ASSERT_TRUE(
      conn.execute("INSERT INTO journal_lines (entry_id, account_id, debit_cents, credit_cents) "
                   "VALUES (?1, ?2, ?3, 0), (?1, ?4, 0, ?3)",
                   entry, *cash, cents, *sales));
}

using testing_support::all_rows;

inline std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace company_tests
