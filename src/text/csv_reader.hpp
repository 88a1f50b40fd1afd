#pragma once
// Reading comma-separated text from other programs' exports: double-quote quoting with doubled
// quotes inside, commas and line breaks inside quotes, LF, CRLF or CR line ends, and records of
// any length. No header handling: every record is a row.
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace csv {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The records as they are written, fields unchanged. A quote still open at the end fails with
// the user-message text "a quoted field is not closed".
Result<Rows> parse(std::string_view bytes);

// A field as the imports compare it: malformed UTF-8 becomes U+FFFD, white space is trimmed at
// both ends, and byte-order marks at the start are dropped.
std::string clean_cell(std::string_view field);

// parse, then clean_cell on every field.
Result<Rows> read_cells(std::string_view bytes);

}  // namespace csv
