#pragma once
// Names of backup files and set-aside copies.
#include <filesystem>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace backups {

inline constexpr std::string_view backup_extension = "bexlorbackup";

// The local date and time as YYYY-MM-DD HHMM, read on the given connection.
Result<std::string> local_stamp(db::Connection& conn);

// The company file name without its ending ".sqlite"; a name without it is taken whole.
std::string stem_of(std::string_view file_name);

// "{stem} {middle}.{extension}", or with " (n)" before the extension, n = 2, 3, ... for the
// first name of which nothing exists yet in the folder.
std::string free_name(const std::filesystem::path& folder, std::string_view stem, std::string_view middle,
                      std::string_view extension);

// Whether anything at all (a dangling link included) has that path.
bool exists_in_any_form(const std::filesystem::path& path);

}  // namespace backups
