#include "backups/history.hpp"

namespace backups {

Result<BackupHistory> history(db::Connection& conn) {
  BackupHistory out;
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT made_at, file_name, folder, size_bytes FROM backups "
                                     "ORDER BY made_at DESC, id DESC LIMIT 10"));
  BEX_ASSIGN(out.recent, stmt.collect([](db::Statement& row) {
    return Backup{row.text(0), row.text(1), row.text(2), row.int64(3)};
  }));
  BEX_ASSIGN(auto days,
             conn.prepare("SELECT CAST(julianday('now') - julianday(max(made_at)) AS INTEGER) FROM backups"));
  BEX_ASSIGN(bool has_row, days.step());
  if (has_row) out.days_since = days.optional_int64(0);
  if (out.days_since) {
    out.due = *out.days_since > 6;
  } else {
    BEX_ASSIGN(auto has_entries, conn.query_int64("SELECT EXISTS (SELECT 1 FROM journal_entries)"));
    out.due = has_entries != 0;
  }
  return out;
}

}  // namespace backups
