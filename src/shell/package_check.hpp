#pragma once
// What a downloaded update must be, besides signed, before it may replace the program: an
// executable for this computer (ELF, this processor) that states, in its own version note
// (shell/version_note.hpp), a version newer than the running one. A correctly signed older
// build offered under a new version number is refused by that.
#include <filesystem>
#include <optional>
#include <string>

#include "error.hpp"
#include "shell/semver.hpp"

namespace shell {

// The version text the executable's note states, or none when it states none. Fails when the
// file is not an ELF executable for this computer.
Result<std::optional<std::string>> stated_version(const std::filesystem::path& file);

Status check_package(const std::filesystem::path& file, const Version& running);

}  // namespace shell
