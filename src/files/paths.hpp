#pragma once
// Paths named from outside the program (a command's argument, a setting) and the temporary
// names written beside a file before it is renamed into place.
#include <filesystem>
#include <string_view>

#include "error.hpp"

namespace files {

// A path named by text. A NUL is refused: the system calls take it as the end of the name, so
// they would act on another file than the one checked ("x.sqlite\0.csv" passes a ".csv" test
// and writes "x.sqlite"). The failure is the system's own text for a bad name, "Invalid argument".
Result<std::filesystem::path> path_from(std::string_view text);
// The same check of a path already built; every file operation on a named path makes it.
Status check_path(const std::filesystem::path& path);

// A fresh name beside target: "." + target's name + "." + tag. The part taken from target's
// name is shortened (never inside a UTF-8 character) so the whole name stays within the
// folder's name limit: a file whose own name is legal can always be written this way.
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::string_view tag);

}  // namespace files
