#pragma once
// Vendors of the books by name, for imports that look up thousands of names: read once, then
// kept up to date as the import adds vendors. Names compare trimmed and ignoring ASCII case,
// as SQLite's NOCASE does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace quickbooks {

class VendorNames {
public:
  static Result<VendorNames> load(db::Connection& conn);
  std::optional<std::int64_t> find(std::string_view name) const;
  void add(std::string_view name, std::int64_t id);

private:
  std::unordered_map<std::string, std::int64_t> ids_;
};

}  // namespace quickbooks
