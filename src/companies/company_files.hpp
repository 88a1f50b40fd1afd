#pragma once
// The company files of the companies folder: listing them and creating a new one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json.hpp"

namespace companies {

// How the pages name one company file.
struct CompanyFile {
  std::string file;  // name inside the companies folder
  std::string name;  // the company's name
  bool accountant_copy = false;
};

Json to_json(const CompanyFile& company);

// Every company file of the folder, sorted by name without regard to case.
Result<std::vector<CompanyFile>> list(const std::filesystem::path& folder);

// Creates the company file for a new company, with its details row and module switches.
Result<CompanyFile> create(const std::filesystem::path& folder, std::string_view name,
                           std::uint32_t fiscal_year_start_month, const std::vector<std::string>& modules);

// Deletes a database file with its -wal and -shm companions, passing over failures.
void remove_with_companions(const std::filesystem::path& path);

}  // namespace companies
