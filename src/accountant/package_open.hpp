#pragma once
// Opening an accountant package on the accountant's computer: its copy goes into the companies
// folder as the accountant's copy of those books, replacing an older copy of them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "companies/company_files.hpp"
#include "error.hpp"
#include "json.hpp"

namespace accountant {

// What a package holds, told before anything changes.
struct PackageInfo {
  std::string name;                            // the company name in the packaged copy
  std::string made_at;                         // when the client made it (their local time)
  std::optional<std::string> last_entry_date;  // the latest journal entry's date
  std::string file;                            // the file it opens into
  bool replaces = false;                       // whether that file exists now
  std::int64_t unsent_entries = 0;             // the existing copy's entries not sent back yet
};

Json to_json(const PackageInfo& info);

inline constexpr std::string_view staged_copy_name = ".opening-copy.tmp";

// Inflation past these bounds is not a package anyone sent: the entry counts as unreadable.
inline constexpr std::uint64_t max_copy_bytes = std::uint64_t(16) << 30;
inline constexpr std::uint64_t max_inflation_ratio = 100;
inline constexpr std::uint64_t ratio_checked_above = std::uint64_t(1) << 20;

// "{slug}-accountant-copy.sqlite"; refused when the name keeps no letter or digit.
Result<std::string> copy_file_name(std::string_view company_name);

// The copy entry written out as the staged copy in the companies folder, which the caller then
// owns. inspect_package and open_package run one at a time: they share the staged name.
Result<std::filesystem::path> stage_package(const std::filesystem::path& companies_folder,
                                            const std::filesystem::path& package);
Result<PackageInfo> describe_package(const std::filesystem::path& companies_folder,
                                     const std::filesystem::path& staged);
// Changes nothing in the companies folder.
Result<PackageInfo> inspect_package(const std::filesystem::path& companies_folder,
                                    const std::filesystem::path& package);
// No connection may be open on the copy it replaces.
Result<companies::CompanyFile> open_package(const std::filesystem::path& companies_folder,
                                            const std::filesystem::path& package);

}  // namespace accountant
