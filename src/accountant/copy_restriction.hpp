#pragma once
// The write restriction of an accountant's copy: the accountant adds journal entries and
// accounts, and nothing else of the client's books can change.
#include "db/sqlite.hpp"
#include "error.hpp"

namespace accountant {

// Installs the restriction on the connection for as long as it stays open, replacing any
// earlier authorizer. A refused statement fails with SQLite's authorization-denied code.
Status restrict(db::Connection& conn);

}  // namespace accountant
