#pragma once
// Company file names: the slug of a company name and the test of a file name from the pages.
#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"

namespace companies {

inline constexpr std::string_view company_extension = ".sqlite";

// The file-name form of a company name: lower-case ASCII letters, digits and single
// hyphens, never a hyphen at either end; empty when nothing of the name can be kept.
std::string slugify(std::string_view name);

// The full path of a company file named by the pages, when the name is well formed and
// names an existing regular file directly inside the folder.
Result<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view file_name);

}  // namespace companies
