#pragma once
// The package of books for an accountant: one ZIP file with a stamped accountant's copy of the
// company file, a trial balance and general ledger for this and last fiscal year, and a read-me.
#include <filesystem>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"

struct zip_error;

namespace accountant {

inline constexpr std::string_view copy_extension = "bexlorcopy";

// The books id, drawn once and kept for good: changes from the accountant are matched by it.
Result<std::string> books_id(db::Connection& conn);

// Writes the package at `destination`, through two temporary files beside it; on failure
// neither remains and an older file at the destination is left as it was. Runs under the
// open-company lock: the copy is taken through the open connection.
Status make_package(db::Connection& conn, const std::filesystem::path& destination);

// The archive into archive_path, the copy made and stamped at copy_path on the way.
Status write_package(db::Connection& conn, const std::filesystem::path& archive_path,
                     const std::filesystem::path& copy_path);

// The copy's entry name: the company name without what file systems or unzip programs read as
// a path or a device, so that unpacking the package with any program stays in its folder.
std::string copy_entry_name(std::string_view company_name);

// The read-me's text, CRLF after every line.
std::string read_me(std::string_view company_name);

// "Couldn't write the zip file: " with the archive writer's own message.
Error zip_error(const ::zip_error& error);

}  // namespace accountant
