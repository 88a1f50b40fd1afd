#pragma once
// The demo company file: an ordinary company file, marked as the demo, holding sample books
// that end on the day it was made. It is never brought up to date in place, only made afresh.
#include <filesystem>
#include <string_view>

#include "companies/company_files.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"

namespace demo {

inline constexpr std::string_view file_name = "demo.sqlite";
inline constexpr std::string_view company_name = "Harbourview Outfitters (Demo)";
// The name a build works under: neither listed nor opened as a company (leading dot, no
// ".sqlite"), so an interrupted build never shows as a half-made company.
inline constexpr std::string_view build_name = ".demo-build.tmp";

// Removes any old demo file, builds a new one under build_name and renames it into place only
// when complete. On failure no demo file is left. One build at a time in the process.
Result<companies::CompanyFile> create(const std::filesystem::path& folder);

// create, unless demo.sqlite is already there as a regular file, which is kept unchanged. The
// check and the build are one step, so two callers at once never build over each other.
Status create_if_missing(const std::filesystem::path& folder);

// Whether the company_info row carries the demo flag; false when there is no row.
Result<bool> is_demo(db::Connection& conn);

}  // namespace demo
