#pragma once
// The accountant's profile as the commands read it: for accountant_profile and for the export
// of a changes file, which names the sender.
#include "accountant/profile.hpp"
#include "app_paths.hpp"
#include "error.hpp"

namespace commands {

Result<accountant::Sender> accountant_profile(const AppPaths& paths);

}  // namespace commands
