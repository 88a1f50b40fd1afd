#pragma once
// Writing a whole file so that a reader sees either the old contents or the new ones in full.
#include <filesystem>
#include <string_view>

#include "error.hpp"

namespace files {

// Writes the parts, in order, under a fresh name beside target (created exclusively, synced),
// then renames it over target. A replaced file keeps its permissions; on any failure the
// temporary file is removed and target is left as it was.
Status replace_file(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);

// An operating-system error code as an Io error with the system's text.
Error os_error(int code);

}  // namespace files
