#pragma once
// Journal entries: the one shape in which an entry is handed to the ledger, and a stored
// entry as read back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ledger {

struct NewJournalLine {
  std::int64_t account_id = 0;
  std::string description;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct NewJournalEntry {
  std::string date;  // YYYY-MM-DD
  std::string memo;
  std::vector<NewJournalLine> lines;  // in the order they are stored
};

struct JournalLine {
  std::int64_t account_id = 0;
  std::string account_number;
  std::string account_name;
  std::string description;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct JournalEntry {
  std::int64_t id = 0;
  std::string date;
  std::string memo;
  std::string source;
  std::optional<std::int64_t> voided_by;  // the manual_void entry that reverses this one
  std::optional<std::int64_t> reverses;   // for a manual_void entry: the entry it voids
  std::vector<JournalLine> lines;
};

}  // namespace ledger
