#pragma once
// The picture of the open company sent with every scan, so that the service can name the
// vendor, items and accounts by their ids, and its tagged text block.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace scanning::extract {

struct ContextVendor {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> tax_number;
  std::optional<std::string> city;
};

struct ContextItem {
  std::int64_t id = 0;
  std::optional<std::string> sku;
  std::string name;
};

struct ContextAccount {
  std::int64_t id = 0;
  std::string number;
  std::string name;
  std::string type;
};

struct Context {
  std::string company_name;
  std::optional<std::string> province;
  std::vector<ContextVendor> vendors;
  std::vector<ContextItem> items;  // active, the most recently bought first, at most max_context_items
  std::vector<ContextAccount> accounts;
};

inline constexpr std::int64_t max_context_items = 2000;

// Twelve lines: <company>, <vendors>, <items> and <accounts>, each around one line of
// compact JSON, with no line feed at the end.
Result<std::string> context_text(const Context& context);

}  // namespace scanning::extract

namespace scanning::review {

// Reads the context from the open company; only reads.
Result<extract::Context> context(db::Connection& conn);

}  // namespace scanning::review
