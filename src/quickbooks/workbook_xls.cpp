// The .xls reader (the binary Excel 97-2003 format), through freexl.
#include <freexl.h>

#include <string>

#include "quickbooks/workbook.hpp"

namespace quickbooks::workbook {
namespace {

using sheet::Cell;

// Owns the freexl handle so that each early return of read_xls closes it. A handle that is still
// null is skipped, and a copy would close the same handle twice, so keep it a single local.
struct Handle {
  const void* handle = nullptr;
  ~Handle() {
    if (handle) freexl_close(handle);
  }
};

std::string reason(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file can't be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "there isn't enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "it isn't an Excel 97-2003 workbook";
    default: return "the workbook is damaged (freexl error " + std::to_string(code) + ")";
  }
}

// Dates come from freexl as text, so they stay text and only the kind marks them as dates. A null
// text pointer becomes an empty string, since building a string from null is undefined.
Cell from_freexl(const FreeXL_CellValue& value) {
  Cell cell;
  switch (value.type) {
    case FREEXL_CELL_INT:
      cell.kind = Cell::Kind::integer;
      cell.integer = value.value.int_value;
      break;
    case FREEXL_CELL_DOUBLE:
      cell.kind = Cell::Kind::number;
      cell.number = value.value.double_value;
      break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      cell.kind = Cell::Kind::text;
      cell.text = value.value.text_value ? value.value.text_value : "";
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
      cell.kind = Cell::Kind::iso_date;
      cell.text = value.value.text_value ? value.value.text_value : "";
      break;
    case FREEXL_CELL_TIME:
      // A bare time of day is no date.
      cell.kind = Cell::Kind::text;
      break;
    // Null cells and unlisted types keep the kind a new Cell starts with.
    default: break;
  }
  return cell;
}

}  // namespace

std::expected<CellRows, std::string> read_xls(const std::filesystem::path& path) {
  Handle file;
  if (int code = freexl_open(path.c_str(), &file.handle); code != FREEXL_OK) return std::unexpected(reason(code));
  unsigned int sheets = 0;
  if (int code = freexl_get_info(file.handle, FREEXL_BIFF_SHEET_COUNT, &sheets); code != FREEXL_OK)
    return std::unexpected(reason(code));
  if (sheets == 0) return std::unexpected("the workbook has no sheets");
  // freexl reads dimensions and cells from the active worksheet, so sheet 0 has to be selected
  // before either call.
  if (int code = freexl_select_active_worksheet(file.handle, 0); code != FREEXL_OK)
    return std::unexpected(reason(code));
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (int code = freexl_worksheet_dimensions(file.handle, &rows, &columns); code != FREEXL_OK)
    return std::unexpected(reason(code));
  std::vector<PlacedCell> cells;
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      // A cell that can't be read is passed over and leaves a gap; the rest of the sheet still
      // loads.
      if (freexl_get_cell_value(file.handle, r, c, &value) != FREEXL_OK) continue;
      Cell cell = from_freexl(value);
      // Only filled cells are kept, each with its position, so used_range can trim the blank
      // margins: if the only filled cell is at (2, 1), it ends up as the first cell of the first
      // row.
      if (cell.kind != Cell::Kind::empty) cells.push_back({r, c, std::move(cell)});
    }
  return used_range(std::move(cells));
}

}  // namespace quickbooks::workbook
