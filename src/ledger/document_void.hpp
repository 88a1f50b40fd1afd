#pragma once
// The one shape of voiding a posted document: its row keeps its place, stamped voided_at and
// pointing at the entry that reverses its journal entry.
#include <cstdint>
#include <functional>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace ledger {

// A kind of posted document. The table has the columns journal_entry_id, voided_at and
// reversal_entry_id; the words are fixed in the code, never taken from input.
struct PostedDocument {
  std::string_view table;            // "gst_hst_returns"
  std::string_view reversal_source;  // a reversal word of source::
  std::string_view not_found;        // "Return not found."
  std::string_view already_voided;   // "This return has already been voided."
};

// Voids document `id`: refuses one that is missing or already voided, then runs the kind's own
// check (a payment still applied to it, ...), reverses its journal entry when it has one, with
// the document's id as the reversal's source id, and stamps it with datetime('now') and the
// reversal's id. Runs inside the caller's transaction.
Status void_document_in(db::Connection& conn, const PostedDocument& kind, std::int64_t id,
                        const std::function<Status()>& check = {});

}  // namespace ledger
