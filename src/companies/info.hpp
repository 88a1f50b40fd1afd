#pragma once
// The description of a company file that the pages keep for the open company.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accountant/copy_info.hpp"
#include "companies/details.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"
#include "json.hpp"

namespace companies {

struct CompanyInfo {
  std::string file;
  CompanyDetails details;
  std::vector<std::string> modules;
  bool demo = false;
  std::optional<std::string> locked_through;
  bool setup_done = false;
  std::optional<accountant::CopyInfo> accountant_copy;
};

// Every key in order; optional values written as null.
Json to_json(const CompanyInfo& info);

// Built anew on each call; only reads.
Result<CompanyInfo> info(db::Connection& conn, std::string_view file_name);

}  // namespace companies
