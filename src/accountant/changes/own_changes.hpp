#pragma once
// The accountant's own work in a copy: the accounts and manual entries added there, listed
// for the accountant screen and exported as a changes file that marks the entries sent.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "accountant/changes/changes_file.hpp"
#include "accountant/profile.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace accountant {

struct OwnEntry {
  std::int64_t entry_id = 0;  // the entry's id in the copy
  bool sent = false;          // already put in a changes file, so fixed for good
  ChangeEntry change;
};

struct OwnChanges {
  std::vector<ChangeAccount> accounts;  // by number as text
  std::vector<OwnEntry> entries;        // by date, then id
};

Json to_json(const OwnEntry& entry);
Json to_json(const OwnChanges& changes);

// Refused in books that aren't an accountant's copy.
Result<OwnChanges> own_changes(db::Connection& conn);

// Writes every own account and entry, sent before or not, to path and marks the entries sent;
// answers how many entries the file holds. The file is staged beside path and put in place in
// the transaction that marks its entries, so a failure leaves neither the file nor a mark,
// and a file already at path as it was.
Result<std::uint64_t> export_changes(db::Connection& conn, const std::filesystem::path& path, const Sender& sender);

}  // namespace accountant
