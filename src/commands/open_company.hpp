#pragma once
// Making a company file the open company.
#include <string_view>

#include "app_paths.hpp"
#include "commands/app_state.hpp"
#include "companies/info.hpp"

namespace commands {

// Resolves, opens, brings up to date and describes the file without the lock, so the company
// open until then stays usable; only the exchange itself is made under the lock. On any
// failure the previous company stays open. The connection is installed only while it is still
// to the file at the path (same device and inode), so a restore meanwhile is never missed.
Result<companies::CompanyInfo> open_company(const AppPaths& paths, AppState& state, std::string_view file_name);

}  // namespace commands
