#pragma once
// Bringing an accountant's changes into the client's books: new accounts are created and the
// accountant's entries posted as manual entries, all or nothing, each entry once by its uid.
// The preview does the same work in a transaction that is always rolled back.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "accountant/changes/changes_file.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace accountant {

// What bringing in does with an account ("new", "exists", "problem") or an entry ("new",
// "already", "problem").
struct AccountPreview {
  ChangeAccount account;
  std::string status;
  std::optional<std::string> note;
};

struct EntryPreview {
  ChangeEntry entry;
  std::string status;
  std::optional<std::string> problem;
};

struct ImportPreview {
  std::string from;  // the sender's label
  std::string made_at;
  std::vector<AccountPreview> accounts;
  std::vector<EntryPreview> entries;
  std::uint64_t new_entries = 0;
  std::uint64_t new_accounts = 0;
  bool can_apply = true;  // nothing has a problem
};

// Entries brought in from one sender on one local day.
struct ImportedBatch {
  std::string from;
  std::string date;
  std::int64_t entries = 0;
};

Json to_json(const AccountPreview& preview);
Json to_json(const EntryPreview& preview);
Json to_json(const ImportPreview& preview);
Json to_json(const ImportedBatch& batch);

// The work of both, inside the caller's transaction. A refusal of the ledger or the account
// rules is the item's problem; any other failure ends the call, as does a transaction that
// SQLite rolled back by itself (after which later statements would commit on their own).
Result<ImportPreview> apply_in(db::Connection& conn, const ChangesFile& file);
// Posts one entry whose uid isn't in the books yet, recording the uid; a refusal for the
// user is answered as the entry's problem.
Result<std::optional<std::string>> post_entry(db::Connection& conn, const ChangeEntry& entry,
                                              const std::string& from_label);

// Leaves the books as they were.
Result<ImportPreview> preview_changes(db::Connection& conn, const std::filesystem::path& path);
// Answers how many entries were posted; refused while anything has a problem.
Result<std::uint64_t> apply_changes(db::Connection& conn, const std::filesystem::path& path);
// The ten newest groups by sender and local day.
Result<std::vector<ImportedBatch>> import_history(db::Connection& conn);

}  // namespace accountant
