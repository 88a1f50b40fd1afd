#pragma once
// The first worksheet of an Excel workbook as cells: rows from the top of the used range, each
// from the range's first column up to its own last cell that holds a value.
#include <filesystem>
#include <string>
#include <vector>

#include "error.hpp"
#include "quickbooks/sheet.hpp"

namespace quickbooks::workbook {

using CellRows = std::vector<std::vector<sheet::Cell>>;

// The reasons are bare texts for "Couldn't read {}: {}".
std::expected<CellRows, std::string> read_xlsx(const std::filesystem::path& path);
std::expected<CellRows, std::string> read_xls(const std::filesystem::path& path);

// Cells placed at (row, column) from 0, trimmed to the used range.
struct PlacedCell {
  std::size_t row = 0, column = 0;
  sheet::Cell cell;
};
CellRows used_range(std::vector<PlacedCell> cells);

}  // namespace quickbooks::workbook
