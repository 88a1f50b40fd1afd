#pragma once
// Command bodies of the work with an accountant: the package, opening it, and the profile.
#include "accountant/profile.hpp"
#include "commands/dispatch.hpp"

namespace commands {

// The saved profile, for the command and for the export of a changes file.
Result<accountant::Sender> accountant_profile(const AppPaths& paths);

Result<Json> make_accountant_package(Context&, const Args&);
Result<Json> inspect_accountant_package(Context&, const Args&);
Result<Json> open_accountant_package(Context&, const Args&);
Result<Json> accountant_profile(Context&, const Args&);
Result<Json> set_accountant_profile(Context&, const Args&);

}  // namespace commands
