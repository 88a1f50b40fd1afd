#pragma once
// Writing a report export that the pages built as CSV text.
#include <string_view>

#include "error.hpp"

namespace reports {

// Writes the UTF-8 byte-order mark and `contents` to `path`, which must end in ".csv" in any
// letter case. The text goes to a temporary file beside the target first and is renamed into
// place, so a failed write leaves an existing file as it was.
Status save_csv(std::string_view path, std::string_view contents);

}  // namespace reports
