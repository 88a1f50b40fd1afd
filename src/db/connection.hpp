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

}  // namespace db
