#pragma once
// Whether a file's schema is the one the scripts give, so that nothing of a file's own (a
// trigger, a view, a table standing in for one of ours) can run in the program.
#include "db/sqlite.hpp"

namespace db {

// True when the connection's main database holds exactly the tables (columns by name, type,
// default and key, in order; foreign keys; indexes and their columns), views, triggers and
// indexes that a fresh file at `version` has, and nothing else. CHECK constraints are not
// compared: they can only refuse rows. NOT NULL on a text key may be there or not, since older
// scripts left it out. Runs nothing of the file: only the schema table and the schema pragmas.
// False when the file's schema can't even be read.
Result<bool> has_scripted_schema(Connection& conn, int version);

}  // namespace db
