#pragma once
// The changes file: the accountant's new accounts and manual entries, carried back to the
// client's books as one pretty-printed JSON document. Accounts travel by number and entries
// by a uid ("{copy id}-{entry id in the copy}"), never by the client's database ids.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accountant/profile.hpp"
#include "error.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace accountant {

inline constexpr std::string_view changes_format = "bexlor-accounting-changes";
inline constexpr std::uint32_t changes_version = 1;
inline constexpr std::string_view changes_extension = "bexlorchanges";

struct ChangeAccount {
  std::string number;  // as stored in the chart, compared as text
  std::string name;
  std::string type;
  std::optional<std::string> gifi_code;
};

struct ChangeLine {
  std::string account_number;  // as the line's account stood in the copy
  std::string account_name;
  std::string description;  // empty when none
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct ChangeEntry {
  std::string uid;
  std::string date;
  std::string memo;  // empty when none
  std::vector<ChangeLine> lines;
};

struct ChangesFile {
  std::string format{changes_format};
  std::uint32_t version = changes_version;
  std::string books_id;  // the client's books the copy was made from
  std::string copy_id;
  std::string company;
  Sender from;
  std::string made_at;  // local time, YYYY-MM-DD HH:MM:SS
  std::vector<ChangeAccount> accounts;
  std::vector<ChangeEntry> entries;
};

Json to_json(const ChangeAccount& account);
Json to_json(const ChangeLine& line);
Json to_json(const ChangeEntry& entry);
Json to_json(const ChangesFile& file);

// Each inner record also reads from a sequence of its values in field order.
json_read::Read<void> read_record(const Json& value, ChangeAccount& out);
json_read::Read<void> read_record(const Json& value, ChangeLine& out);
json_read::Read<void> read_record(const Json& value, ChangeEntry& out);
json_read::Read<void> read_record(const Json& value, ChangesFile& out);

// The document as written: two-space indents, raw UTF-8, no line break at the end. Text that
// isn't UTF-8 can't be written and is the JSON kind of failure.
Result<std::string> changes_text(const ChangesFile& file);

// Reads and checks the file's form only; what it asks of the books is judged when it is
// brought in. Every failure is a message for the user.
Result<ChangesFile> read_changes(const std::filesystem::path& path);
// The same checks of a document already read into memory; path names it in messages.
Result<ChangesFile> parse_changes(std::string_view bytes, std::string_view path);

}  // namespace accountant
