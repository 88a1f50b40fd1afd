#pragma once
// One backup of the open company: its record, and the making of it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace backups {

struct Backup {
  std::string made_at;  // UTC, YYYY-MM-DD HH:MM:SS
  std::string file_name;
  std::string folder;
  std::int64_t size_bytes = 0;
};

Json to_json(const Backup& backup);

// Writes a checked copy of the connection's database into the folder under a name made of
// the company file's stem and the local time, and records it in the company file. The caller
// holds the open-company lock for the whole call. A failure leaves no file behind.
Result<Backup> create(db::Connection& conn, std::string_view company_file, const std::filesystem::path& folder);

}  // namespace backups
