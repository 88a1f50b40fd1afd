/*
 * Answers an import's questions about the books: which vendor a name belongs to, whether opening
 * balances or bills are already there, and whether importing is barred. VendorNames reads the
 * vendors once and serves lookups from memory, while the free functions query the database on each
 * call. An import must add each vendor it creates, or later lookups in memory miss it.
 */
#include "quickbooks/books.hpp"

#include "accountant/copy_base.hpp"
#include "db/rows.hpp"
#include "db/sources.hpp"
#include "quickbooks/plan.hpp"
#include "text/unicode.hpp"

namespace quickbooks {
namespace {

// "  ACME Ltd " becomes "acme ltd". Bytes outside A to Z stay as they are, so "É" and "é" give
// different keys.
std::string key_of(std::string_view name) {
  std::string key = text::trim_white_space(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace

Result<VendorNames> VendorNames::load(db::Connection& conn) {
  VendorNames out;
  BEX_ASSIGN(auto stmt, db::rows::bound(conn, "SELECT id, name FROM vendors ORDER BY id"));
  BEX_TRY(stmt.each([&](db::Statement& row) -> Status {
    BEX_ASSIGN(auto id, db::rows::int64(row, 0));
    BEX_ASSIGN(auto name, db::rows::text(row, 1));
    // emplace keeps the first entry for a key, so with rows in id order the lowest id wins among
    // vendors whose names compare equal.
    out.ids_.emplace(key_of(name), id);
    return {};
  }));
  return out;
}

std::optional<std::int64_t> VendorNames::find(std::string_view name) const {
  auto found = ids_.find(key_of(name));
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

void VendorNames::add(std::string_view name, std::int64_t id) { ids_.emplace(key_of(name), id); }

Result<std::optional<std::int64_t>> vendor_id(db::Connection& conn, std::string_view name) {
  return db::rows::lookup(
      conn, "SELECT id FROM vendors WHERE name = ?1 COLLATE NOCASE",
      [](const db::Statement& row) { return db::rows::int64(row, 0); }, text::trim_white_space(name));
}

Result<bool> opening_entry_exists(db::Connection& conn) {
  BEX_ASSIGN(auto found, db::rows::aggregate(conn, "SELECT EXISTS (SELECT 1 FROM journal_entries WHERE source = ?1)",
                                             source::quickbooks));
  return found != 0;
}

// Voided bills don't count, so this check lets opening bills in again once the earlier ones are
// voided.
Result<bool> opening_bills_exist(db::Connection& conn) {
  BEX_ASSIGN(auto found, db::rows::aggregate(
                             conn, "SELECT EXISTS (SELECT 1 FROM bills WHERE is_opening = 1 AND voided_at IS NULL)"));
  return found != 0;
}

Status refuse_in_accountant_copy(db::Connection& conn) {
  BEX_ASSIGN(bool copy, accountant::is_copy(conn));
  if (copy) return invalid("Importing from QuickBooks isn't available in an accountant's copy.");
  return {};
}

}  // namespace quickbooks
