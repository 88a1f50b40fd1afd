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

bool is_temp(const char* database) { return database && sqlite3_stricmp(database, "temp") == 0; }

int authorize(void*, int action, const char* first, const char* second, const char* database, const char*) {
  // The temporary database is the connection's own scratch space, never part of the books:
  // temporary tables are made by writing its schema table.
  if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && is_temp(database))
    return SQLITE_OK;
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
    case SQLITE_ALTER_TABLE: return SQLITE_DENY;
    case SQLITE_INSERT:
      return is_one_of(first, {"accounts", "journal_entries", "journal_lines", "accountant_sent", "sqlite_sequence"})
                 ? SQLITE_OK
                 : SQLITE_DENY;
    case SQLITE_UPDATE:
      if (is_one_of(first, {"journal_entries", "sqlite_sequence"})) return SQLITE_OK;
      // Deleting journal lines sets the old statement-import link to them to null (a foreign
      // key action that is authorised like an UPDATE); without it no line could be replaced.
      if (is_one_of(first, {"bank_lines"}) && second && sqlite3_stricmp(second, "journal_line_id") == 0)
        return SQLITE_OK;
      return SQLITE_DENY;
    case SQLITE_DELETE: return is_one_of(first, {"journal_lines"}) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_OK;
  }
}

}  // namespace

Status restrict(db::Connection& conn) {
  if (sqlite3_set_authorizer(conn.handle(), authorize, nullptr) != SQLITE_OK)
    return fail(Error::database(conn.handle()));
  return {};
}

}  // namespace accountant
