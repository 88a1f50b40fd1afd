#pragma once
// The supplier's invoice file kept inside the company file beside its bill. Its name is only
// shown; the file is never written anywhere on disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"

namespace payables::attachments {

inline constexpr std::size_t max_bytes = 20 * 1024 * 1024;

struct Attachment {
  std::string file_name;
  std::string media_type;
  std::string data_base64;

  // The file's bytes once the media type, the base64 and the size pass; touches no database.
  Result<std::string> decode() const;
};

// Standard base64 with padding.
std::string encode_base64(std::string_view bytes);
// Strict, canonical base64: none for any other text (blanks, line breaks, URL-safe letters,
// missing or extra padding, stray low bits).
std::optional<std::string> decode_base64(std::string_view text);
// The number of bytes a canonical base64 text holds, or none when it isn't one; allocates nothing.
std::optional<std::size_t> decoded_size(std::string_view text);

// Stores the file as the bill's only attachment, replacing an earlier one; runs in the caller's
// transaction.
Status save(db::Connection& conn, std::int64_t bill_id, const Attachment& attachment);
// The bill's newest stored file, or none (also for an unknown bill).
Result<std::optional<Attachment>> get(db::Connection& conn, std::int64_t bill_id);

}  // namespace payables::attachments
