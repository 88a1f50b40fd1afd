#pragma once
// The optional feature modules and each company's switches for them (table company_modules).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace modules {

struct Module {
  std::string_view key;
  std::string_view name;
  std::span<const std::string_view> requires_keys;
  bool on_by_default;
};

// The module table, in its fixed order.
std::span<const Module> table();

Result<const Module*> find(std::string_view key);
// Keys of the modules that are on, in table order.
Result<std::vector<std::string>> enabled(db::Connection& conn);
Status require(db::Connection& conn, std::string_view key);
// Switches on exactly the given keys (every other module off); answers the keys now on.
Result<std::vector<std::string>> set_enabled(db::Connection& conn, const std::vector<std::string>& keys);

}  // namespace modules
