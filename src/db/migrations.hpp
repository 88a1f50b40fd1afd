#pragma once
// The company-file schema scripts, compiled in from src/db/migrations/NNN_name.sql.
#include <span>
#include <string_view>

namespace db {

// Script N (counted from 1) is element N - 1; a file that has had scripts 1 to N has version N.
std::span<const std::string_view> migration_scripts();

}  // namespace db
