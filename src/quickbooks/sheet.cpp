/*
 * Turns a CSV, .xlsx or .xls file into rows of plain text, so the report readers needn't know
 * which format a value came from. Workbook cells pass through cell_text, which writes date serials
 * as YYYY-MM-DD; CSV cells are taken as the CSV reader gives them. A report reader then calls
 * find_header to locate its columns, date_order over its date cells to settle day and month, and
 * date with that answer for each cell. Unreadable files give an error that names the file, while
 * an unreadable date gives no value.
 */
#include "quickbooks/sheet.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "quickbooks/workbook.hpp"
#include "text/csv_reader.hpp"
#include "text/unicode.hpp"

namespace quickbooks::sheet {
namespace {

// The name is used in messages, so only the last path component is taken, and a name that isn't
// valid UTF-8 is replaced by neutral words.
std::string display_name(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !text::is_valid_utf8(name)) return "the file";
  return name;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Error couldnt_read(const std::string& name, std::string_view reason) {
  return Error::invalid("Couldn't read " + name + ": " + std::string(reason));
}

Result<Rows> read_csv(const std::filesystem::path& path, const std::string& name) {
  // Binary mode hands the bytes to the CSV reader unchanged, without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(couldnt_read(name, "the file can't be opened"));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return fail(couldnt_read(name, "the file can't be read"));
  auto rows = csv::read_cells(bytes.view());
  if (!rows) return fail(couldnt_read(name, rows.error().message()));
  return std::move(*rows);
}

// Days counted from 1970-01-01 to a civil date (the proleptic Gregorian calendar).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Shifts the count to start at 0000-03-01. With years starting in March the leap day comes last,
  // so month lengths follow one formula. Day 0 becomes 719468, which is era 4, year 369 of the era
  // and day 306 of that year: 1 January 1970.
  z += 719468;
  // An era is 400 years, or 146097 days. The adjustment for negative values makes the division
  // round down instead of towards zero.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the calendar year is one
  // higher.
  if (m <= 2) ++y;
}

std::string iso(std::int64_t year, unsigned month, unsigned day) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(year), month, day);
  return buffer;
}

std::string serial_date(double serial) {
  // Written as a negated range so that NaN is refused too. The upper bound keeps the year to four
  // digits: serial 2958465 is 9999-12-31.
  if (!(serial >= 1 && serial < 2958466)) return {};
  // Day 25569 is 1970-01-01 when day 0 is 1899-12-30.
  auto days = static_cast<std::int64_t>(std::floor(serial)) - 25569;
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  return iso(y, m, d);
}

std::string shortest_decimal(double value) {
  if (!std::isfinite(value)) return {};
  // Negative zero also compares equal to 0, so it comes out as "0" and not "-0".
  if (value == 0) return "0";
  char buffer[400];
  // Fixed notation avoids an exponent in the cell text, and without a precision to_chars writes
  // the fewest digits that read back as the same number. The largest double has 309 digits before
  // the point, so the buffer is long enough.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

// Reads the whole text as a non-negative number, allowing one leading "+". Trailing characters, an
// empty text and a value too large for Int all give none. The minus sign is refused by hand
// because from_chars accepts it for signed types.
template <class Int>
std::optional<Int> whole_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '-') return std::nullopt;
  Int value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Consecutive separators give empty pieces, which the callers handle: numeric_parts counts them,
// date skips them.
std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return pieces;
}

bool leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Checks the month before it is used as an index into lengths. 2024-02-29 passes, 2025-02-29 does
// not, and years outside 1900 to 2200 are refused.
std::optional<std::string> valid_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || year < 1900 || year > 2200 || day < 1) return std::nullopt;
  int length = lengths[month - 1] + (month == 2 && leap(year) ? 1 : 0);
  if (day > length) return std::nullopt;
  return iso(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

// Only the first three letters count, so "sep", "sept" and "september" all give 9. The word must
// already be in lower case.
std::optional<int> month_word(std::string_view word) {
  static constexpr std::string_view months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return std::nullopt;
  for (int i = 0; i < 12; ++i)
    if (word.substr(0, 3) == months[i]) return i + 1;
  return std::nullopt;
}

}  // namespace

const std::string& at(const Row& row, std::optional<std::size_t> column) {
  // A static string, so the returned reference and views taken of it stay valid after the call.
  static const std::string empty;
  return column && *column < row.size() ? row[*column] : empty;
}

std::string cell_text(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::integer: return std::to_string(cell.integer);
    case Cell::Kind::number: return shortest_decimal(cell.number);
    case Cell::Kind::text: return text::trim_white_space(cell.text);
    case Cell::Kind::boolean: return cell.truth ? "true" : "false";
    case Cell::Kind::date_serial: return serial_date(cell.number);
    // Ten characters are the date part: "2025-03-04T00:00:00" becomes "2025-03-04".
    case Cell::Kind::iso_date: return cell.text.substr(0, std::min<std::size_t>(10, cell.text.size()));
    case Cell::Kind::iso_duration: return cell.text;
    case Cell::Kind::error:
    case Cell::Kind::empty: return {};
  }
  return {};
}

Result<Rows> read(const std::filesystem::path& path) {
  const std::string name = display_name(path);
  std::string extension = path.extension().string();
  // path.extension() includes the dot, which is removed before comparing.
  if (!extension.empty()) extension = ascii_lower(std::string_view(extension).substr(1));
  if (extension == "csv") return read_csv(path, name);
  if (extension != "xlsx" && extension != "xls")
    return invalid(name + " isn't an Excel (.xlsx) or CSV file. Export it from QuickBooks again.");
  auto cells = extension == "xlsx" ? workbook::read_xlsx(path) : workbook::read_xls(path);
  if (!cells) return fail(couldnt_read(name, cells.error()));
  Rows rows;
  rows.reserve(cells->size());
  for (const auto& cell_row : *cells) {
    Row row;
    row.reserve(cell_row.size());
    for (const auto& cell : cell_row) row.push_back(cell_text(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Looks for a row with matching headers, since exports may carry title lines above it. The result
// has one entry per wanted column in the same order, empty where the column wasn't found, which is
// what lets the readers index it by enumerator.
std::optional<HeaderLocation> find_header(const Rows& rows, const std::vector<ColumnWanted>& wanted) {
  for (std::size_t r = 0; r < rows.size() && r < 30; ++r) {
    std::vector<std::string> cells;
    cells.reserve(rows[r].size());
    for (const auto& cell : rows[r]) cells.push_back(norm(cell));
    HeaderLocation found{r, {}};
    bool all_required = true, any = false;
    for (const auto& want : wanted) {
      std::optional<std::size_t> column;
      // The leftmost matching cell wins; the order of the accepted texts gives no preference.
      for (std::size_t c = 0; c < cells.size() && !column; ++c)
        for (auto accepted : want.texts)
          if (cells[c] == accepted) {
            column = c;
            break;
          }
      if (column) any = true;
      if (want.required && !column) all_required = false;
      found.columns.push_back(column);
    }
    // When no column is required, all_required is true even for a blank row, so at least one match
    // is needed as well.
    if (all_required && any) return found;
  }
  return std::nullopt;
}

std::optional<NumericParts> numeric_parts(std::string_view raw) {
  std::string trimmed = text::trim_white_space(raw);
  auto pieces = split_any(trimmed, "/-.");
  // The first piece may have two characters at most, which keeps year-first dates such as
  // "2025-03-04" out of the day/month reading.
  if (pieces.size() != 3 || pieces[0].empty() || pieces[0].size() > 2) return std::nullopt;
  auto first = whole_number<std::uint32_t>(pieces[0]);
  auto second = whole_number<std::uint32_t>(pieces[1]);
  auto year = whole_number<std::int32_t>(pieces[2]);
  if (!first || !second || !year) return std::nullopt;
  if (pieces[2].size() == 2) *year += 2000;
  return NumericParts{*first, *second, *year};
}

// Tries year-first, then three numeric pieces, then a month word, and checks the calendar at the
// end of each path. "03/04/25" gives 2025-04-03, or 2025-03-04 when month_first is set. A day or
// month out of range gives none; the other order isn't tried.
std::optional<std::string> date(std::string_view raw, bool month_first) {
  std::string text = text::trim_white_space(raw);
  // Text after the tenth character is ignored, so a date followed by a time is accepted.
  if (text.size() >= 10 && text[4] == '-') {
    auto year = whole_number<std::uint32_t>(std::string_view(text).substr(0, 4));
    auto month = whole_number<std::uint32_t>(std::string_view(text).substr(5, 2));
    auto day = whole_number<std::uint32_t>(std::string_view(text).substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    return valid_date(*year, *month, *day);
  }
  if (auto parts = numeric_parts(text)) {
    auto month = month_first ? parts->first : parts->second;
    auto day = month_first ? parts->second : parts->first;
    return valid_date(parts->year, month, day);
  }
  std::vector<std::string> words;
  // "Mar 4, 2025" splits into "Mar", "4", an empty piece and "2025"; dropping the empty one leaves
  // the three words needed.
  for (auto piece : split_any(text, " ,"))
    if (!piece.empty()) words.push_back(ascii_lower(piece));
  if (words.size() != 3) return std::nullopt;
  auto year = whole_number<std::int32_t>(words[2]);
  if (!year) return std::nullopt;
  std::optional<int> month;
  std::string_view day_word;
  if ((month = month_word(words[0]))) {
    day_word = words[1];
  } else if ((month = month_word(words[1]))) {
    day_word = words[0];
  } else {
    return std::nullopt;
  }
  auto day = whole_number<std::uint32_t>(day_word);
  if (!day) return std::nullopt;
  return valid_date(*year, *month, *day);
}

// A number above 12 can't be a month, so it shows which position holds the day. "03/25/2025" alone
// gives month first. With no such number, or with evidence for both orders, the result is day
// first and marked undecided. ISO dates and month words don't count.
DateOrder date_order(const std::vector<std::string_view>& texts) {
  bool first_above = false, second_above = false;
  for (auto text : texts)
    if (auto parts = numeric_parts(text)) {
      first_above = first_above || parts->first > 12;
      second_above = second_above || parts->second > 12;
    }
  return DateOrder{!first_above && second_above, first_above == second_above};
}

}  // namespace quickbooks::sheet
