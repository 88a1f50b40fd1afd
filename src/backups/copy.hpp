#pragma once
// The copy of a database into one new self-contained file, and the check that a file is a
// readable company file of a version this program knows.
#include <filesystem>
#include <string>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace backups {

// Writes the connection's main database, compacted and transaction-consistent, into a new
// file in journal mode DELETE. The target must not exist (or be empty) and the connection
// must not be inside a transaction. The source stays as it was.
Status write_copy(db::Connection& conn, const std::filesystem::path& target);

// The company name stored in an existing file, when it opens as SQLite, passes the quick
// integrity check, has a schema version of at most the current one, the schema the scripts
// give a file of that version and nothing else, and its company row. Opens the file read-only
// under a time limit and brings nothing up to date: nothing of the file's own runs.
Result<std::string> check(const std::filesystem::path& path);

// The path as SQLite is given it: absolute, so that it can never be read as a URI.
std::filesystem::path sqlite_path(const std::filesystem::path& path);

}  // namespace backups
