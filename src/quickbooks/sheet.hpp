#pragma once
// One report export read into rows of cell texts, and the small parsers every report reader
// shares: the header row, dates whose day/month order isn't known in advance.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "quickbooks/amount.hpp"
#include "quickbooks/norm.hpp"

namespace quickbooks::sheet {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// One workbook cell as the spreadsheet readers report it.
struct Cell {
  enum class Kind { empty, integer, number, text, boolean, date_serial, iso_date, iso_duration, error };
  Kind kind = Kind::empty;
  std::string text;   // text, ISO date and duration cells
  double number = 0;  // number and date-serial cells
  std::int64_t integer = 0;
  bool truth = false;
};

// The file's rows, by its extension in any case: .csv, .xlsx or .xls.
Result<Rows> read(const std::filesystem::path& path);
std::string cell_text(const Cell& cell);

// The cell of a row by column index; "" past its end.
const std::string& at(const Row& row, std::optional<std::size_t> column);

struct ColumnWanted {
  std::vector<std::string_view> texts;  // accepted headers, already normalised
  bool required = false;
};
struct HeaderLocation {
  std::size_t row = 0;
  std::vector<std::optional<std::size_t>> columns;  // one per wanted column, in order
};
// The first of the first 30 rows where every required column and at least one column is found.
std::optional<HeaderLocation> find_header(const Rows& rows, const std::vector<ColumnWanted>& wanted);

struct NumericParts {
  std::uint32_t first = 0, second = 0;
  std::int32_t year = 0;
};
// "03/04/25" and the like: three pieces split at "/", "-" and "."; two-digit years are 20xx.
std::optional<NumericParts> numeric_parts(std::string_view text);
// ISO, numeric (in the given order) or with a month word; "YYYY-MM-DD" or none.
std::optional<std::string> date(std::string_view text, bool month_first);

struct DateOrder {
  bool month_first = false;
  bool undecided = false;
};
DateOrder date_order(const std::vector<std::string_view>& texts);

}  // namespace quickbooks::sheet
