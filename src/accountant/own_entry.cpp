#include "accountant/own_entry.hpp"

#include "accountant/copy_base.hpp"

namespace accountant {

Status check_own_entry(db::Connection& conn, std::int64_t entry_id) {
  BEX_ASSIGN(auto base, copy_base(conn));
  if (!base) return {};
  if (entry_id <= base->base_entry_id)
    return invalid(
        "This entry is in your client's books, so it can't be changed in your copy. Add a correcting "
        "entry instead, then send it to your client.");
  BEX_ASSIGN(auto sent,
             conn.query_int64("SELECT EXISTS (SELECT 1 FROM accountant_sent WHERE journal_entry_id = ?1)", entry_id));
  if (sent)
    return invalid(
        "You've already sent this entry to your client, so it can't be changed. Add a correcting entry "
        "instead.");
  return {};
}

}  // namespace accountant
