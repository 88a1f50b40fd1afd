#include "accountant/copy_restriction.hpp"

#include <sqlite3.h>

#include <initializer_list>

namespace accountant {
namespace {

bool is_one_of(const char* table, std::initializer_list<const char*> allowed) {
  if (!table) return false;
  for (const char* name : allowed)
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

int authorize(void*, int action, const char* first, const char*, const char*, const char*) {
  switch (action) {
    // Permanent schema objects stay as the client made them; temporary ones are free.
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
      return SQLITE_DENY;
    case SQLITE_INSERT:
      return is_one_of(first, {"accounts", "journal_entries", "journal_lines", "accountant_sent", "sqlite_sequence"})
                 ? SQLITE_OK
                 : SQLITE_DENY;
    case SQLITE_UPDATE:
      return is_one_of(first, {"journal_entries", "sqlite_sequence"}) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DELETE:
      return is_one_of(first, {"journal_lines"}) ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

}  // namespace

Status restrict(db::Connection& conn) {
  if (sqlite3_set_authorizer(conn.handle(), authorize, nullptr) != SQLITE_OK) return fail(Error::database(conn.handle()));
  return {};
}

}  // namespace accountant
