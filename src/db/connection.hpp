#pragma once
// Opening a company file: connection settings and bringing the schema up to date.
#include <filesystem>
#include <string_view>

#include "db/sqlite.hpp"

namespace db {

inline constexpr int schema_version = 31;

// Opens (creating when missing) and migrates to schema_version.
Result<Connection> open(const std::filesystem::path& path);

// Whether text is a real calendar date in canonical YYYY-MM-DD form.
Result<bool> is_valid_date(Connection& conn, std::string_view text);
// The same check, failing with "Enter a valid date (YYYY-MM-DD).".
Status require_date(Connection& conn, std::string_view text);

// The step of open() that reads the version and runs the missing scripts up to `target`, each
// in its own transaction with its version number.
Status migrate(Connection& conn, int target = schema_version);

// For tests only: opens like open() but runs the scripts only up to `version`, to build files
// as an older program left them.
Result<Connection> open_at_version_for_tests(const std::filesystem::path& path, int version);

}  // namespace db
