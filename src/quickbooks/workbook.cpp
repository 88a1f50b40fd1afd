// The .xlsx reader: the workbook's parts are XML inside a ZIP archive. The first sheet is found
// through the workbook's relationships, never by a part name.
#include "quickbooks/workbook.hpp"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <unordered_map>

#include "files/zip_reading.hpp"

namespace quickbooks::workbook {
namespace {

using sheet::Cell;

// A part may not inflate beyond this, counted on the bytes actually produced: a small archive
// can claim any size and deflate to far more.
constexpr std::size_t max_part_bytes = std::size_t{256} << 20;

using zip_reading::Archive;
using zip_reading::EntryFile;

using Reason = std::unexpected<std::string>;

// The part's bytes; none when the archive has no such part.
std::expected<std::optional<std::string>, std::string> read_part(::zip_t* archive, const std::string& name) {
  // A part that can't be located isn't an error here. The caller decides, because some parts are
  // optional and others aren't.
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0) return std::optional<std::string>();
  EntryFile entry{zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)};
  if (!entry.handle) return Reason(std::string(zip_strerror(archive)));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    zip_int64_t got = zip_fread(entry.handle, buffer, sizeof buffer);
    if (got < 0) return Reason(std::string(zip_file_strerror(entry.handle)));
    if (got == 0) break;
    // Checked before appending, so the collected bytes never pass the limit, whatever size the
    // archive states.
    if (bytes.size() + static_cast<std::size_t>(got) > max_part_bytes)
      return Reason(name + " is larger than 256 MiB when unpacked");
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return std::optional<std::string>(std::move(bytes));
}

// Drops a namespace prefix, so "x:row" and "row" match alike. The view points into the document
// and is valid only while that lives.
std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first matching child, or a null node. pugixml lets a null node be searched and
// iterated as if empty, so calls can be nested without testing each step.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (auto c : node.children())
    if (local_name(c) == name) return c;
  return {};
}

// An attribute by its local name, so r:id and a renamed prefix both count.
std::string_view attribute(const pugi::xml_node& node, std::string_view name) {
  for (auto a : node.attributes()) {
    std::string_view full = a.name();
    auto colon = full.find(':');
    if ((colon == std::string_view::npos ? full : full.substr(colon + 1)) == name) return a.value();
  }
  return {};
}

std::expected<pugi::xml_document, std::string> parse_xml(const std::string& bytes, const std::string& part) {
  pugi::xml_document doc;
  // By default pugixml drops text made of white space alone. The extra flag keeps it when it is an
  // element's sole content, so a string holding just a space survives. load_buffer works on its
  // own copy, so the document doesn't depend on bytes afterwards.
  auto parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) return Reason(part + ": " + parsed.description());
  return doc;
}

// Has three outcomes: an error when the part can't be read or parsed, an empty optional when it
// doesn't exist, and otherwise the document. Callers must test both layers.
std::expected<std::optional<pugi::xml_document>, std::string> load_part(::zip_t* archive, const std::string& name) {
  auto bytes = read_part(archive, name);
  if (!bytes) return Reason(bytes.error());
  if (!*bytes) return std::optional<pugi::xml_document>();
  auto doc = parse_xml(**bytes, name);
  if (!doc) return Reason(doc.error());
  return std::optional<pugi::xml_document>(std::move(*doc));
}

// A relationship target resolved against the folder of the part that names it.
std::string resolve(std::string_view folder, std::string_view target) {
  // A leading slash means the archive root, and ZIP entry names are stored without it.
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::string base(folder);
  while (target.starts_with("../")) {
    target.remove_prefix(3);
    // The search starts before the folder's own trailing slash, so one level is removed. From
    // "xl/sub/", the target "../a.xml" leaves "xl/" and gives "xl/a.xml". Going above the root
    // leaves an empty folder.
    auto slash = base.find_last_of('/', base.size() >= 2 ? base.size() - 2 : 0);
    base = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
  }
  return base + std::string(target);
}

// The result keeps its trailing slash, which resolve and rels_of count on when they join names.
std::string folder_of(const std::string& part) {
  auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels",
// the relationships of the whole package.
std::string rels_of(const std::string& part) {
  auto folder = folder_of(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// Relationship id → target, and type suffix → target, of one part.
struct Relationships {
  std::unordered_map<std::string, std::string> by_id;
  std::unordered_map<std::string, std::string> by_type;  // the type's last path segment
};

// Loads the targets that a part refers to, already resolved to archive names. A part without a
// relationships file gives empty maps, not an error. emplace keeps the first entry when an id or
// type repeats.
std::expected<Relationships, std::string> relationships(::zip_t* archive, const std::string& part) {
  Relationships out;
  auto doc = load_part(archive, rels_of(part));
  if (!doc) return Reason(doc.error());
  if (!*doc) return out;
  auto folder = folder_of(part);
  for (auto rel : child(**doc, "Relationships").children()) {
    if (local_name(rel) != "Relationship") continue;
    std::string target = resolve(folder, attribute(rel, "Target"));
    out.by_id.emplace(std::string(attribute(rel, "Id")), target);
    std::string_view type = attribute(rel, "Type");
    // Keeping the last segment lets types with different namespace addresses share a key such as
    // "styles". With no slash, rfind gives npos and adding one wraps to 0, so the whole text is
    // used.
    out.by_type.emplace(std::string(type.substr(type.rfind('/') + 1)), target);
  }
  return out;
}

// All the text of a shared or inline string, its rich-text runs joined; phonetic runs left out.
void gather_text(const pugi::xml_node& node, std::string& out) {
  for (auto c : node.children()) {
    auto name = local_name(c);
    if (name == "t") {
      out += c.text().get();
    } else if (name == "r") {
      // Only runs named "r" are entered, which is how the text of phonetic "rPh" elements stays
      // out.
      gather_text(c, out);
    }
  }
}

std::vector<std::string> shared_strings(const pugi::xml_document& doc) {
  std::vector<std::string> out;
  for (auto si : child(doc, "sst").children()) {
    if (local_name(si) != "si") continue;
    std::string text;
    gather_text(si, text);
    // Pushed even when empty, because cells refer to these strings by position and a gap would
    // shift the ones after it.
    out.push_back(std::move(text));
  }
  return out;
}

// These ids count as dates without a format code in the file. date_styles consults them only when
// the workbook doesn't define the id itself.
bool builtin_date_format(long id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format is a date format when a date or time letter stands outside quotes, brackets
// and escapes: "yyyy-mm-dd" is, "[Red]0.00" and "0.00 \"days\"" are not.
bool custom_date_format(std::string_view code) {
  bool quoted = false;
  int bracket = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (quoted) {
      quoted = c != '"';
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Skipping one more character keeps an escaped letter, as in "0\d", from being taken for a
      // date letter.
      ++i;  // the next character is shown as it is
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      // A stray closing bracket must not push the depth below zero, or the letters after it would
      // be passed over.
      bracket = std::max(0, bracket - 1);
    } else if (bracket == 0) {
      // Setting this bit turns an ASCII capital into its small letter, so "YYYY" and "yyyy" are
      // treated alike.
      char lower = static_cast<char>(c | 0x20);
      if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's') return true;
    }
  }
  return false;
}

// The whole text has to be a number; "12a" gives the fallback although from_chars would read 12
// from it.
long to_long(std::string_view text, long fallback = -1) {
  long value = fallback;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// For each cell style index, whether its number format shows a date.
std::vector<bool> date_styles(const pugi::xml_document& doc) {
  auto style_sheet = child(doc, "styleSheet");
  std::unordered_map<long, bool> custom;
  for (auto format : child(style_sheet, "numFmts").children())
    if (local_name(format) == "numFmt")
      custom[to_long(attribute(format, "numFmtId"))] = custom_date_format(attribute(format, "formatCode"));
  std::vector<bool> out;
  // A cell's "s" attribute is a position in this list, so one value is pushed for every xf element
  // in document order.
  for (auto xf : child(style_sheet, "cellXfs").children()) {
    if (local_name(xf) != "xf") continue;
    long id = to_long(attribute(xf, "numFmtId"), 0);
    auto found = custom.find(id);
    // The workbook's own definition of an id takes precedence over the built-in ranges.
    out.push_back(found != custom.end() ? found->second : builtin_date_format(id));
  }
  return out;
}

// "BC12" → column 54 (from 0) and row 11 (from 0); false when it isn't a reference.
bool parse_reference(std::string_view ref, std::size_t& column, std::size_t& row) {
  std::size_t i = 0, col = 0, r = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    // Letters are digits of base 26 running from 1 to 26. For "BC", B gives 2 and C gives 2 * 26 +
    // 3 = 55, which becomes column 54 counted from 0.
    col = col * 26 + static_cast<std::size_t>((ref[i] | 0x20) - 'a' + 1);
    // The limits are Excel's own sheet size. Testing inside the loops also stops a long reference
    // before the number can overflow.
    if (col > 16384) return false;
    ++i;
  }
  // Refuses a text with no letters or no digits, an empty one included.
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    r = r * 10 + static_cast<std::size_t>(ref[i] - '0');
    if (r > 1048576) return false;
  }
  if (r == 0) return false;
  // The outputs are written only once the whole reference has passed.
  column = col - 1;
  row = r - 1;
  return true;
}

// Turns one cell element into a typed value by its "t" attribute, looking up shared strings and
// date styles collected beforehand. A cell without a value stays empty and is dropped by the
// caller.
Cell read_cell(const pugi::xml_node& c, const std::vector<std::string>& strings, const std::vector<bool>& dates) {
  Cell cell;
  std::string_view type = attribute(c, "t");
  auto v = child(c, "v");
  std::string_view value = v ? v.text().get() : "";
  // Inline strings keep their text under "is", not "v", so they are handled before the test for a
  // missing value.
  if (type == "inlineStr") {
    if (auto is = child(c, "is")) {
      cell.kind = Cell::Kind::text;
      gather_text(is, cell.text);
    }
    return cell;
  }
  if (!v) return cell;
  if (type == "s") {
    long index = to_long(value);
    // An index outside the table leaves the cell empty, so no text is made up for it.
    if (index >= 0 && static_cast<std::size_t>(index) < strings.size()) {
      cell.kind = Cell::Kind::text;
      cell.text = strings[static_cast<std::size_t>(index)];
    }
  } else if (type == "str") {
    cell.kind = Cell::Kind::text;
    cell.text = value;
  } else if (type == "b") {
    cell.kind = Cell::Kind::boolean;
    cell.truth = value == "1" || value == "true";
  } else if (type == "e") {
    cell.kind = Cell::Kind::error;
  } else if (type == "d") {
    // ISO durations start with "P", with an optional minus sign, and dates don't. The difference
    // matters later, because cell_text cuts dates to ten characters but leaves durations whole.
    bool duration = value.starts_with('P') || value.starts_with("-P");
    cell.kind = duration ? Cell::Kind::iso_duration : Cell::Kind::iso_date;
    cell.text = value;
  } else {
    // Dates are stored as ordinary numbers, so the style is what tells them apart. The value 45000
    // becomes a date serial under a date style and a plain number otherwise. A missing style
    // attribute means style 0.
    double number = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || end != value.data() + value.size()) {
      cell.kind = Cell::Kind::error;
      return cell;
    }
    long style = to_long(attribute(c, "s"), 0);
    bool is_date =
        style >= 0 && static_cast<std::size_t>(style) < dates.size() && dates[static_cast<std::size_t>(style)];
    cell.kind = is_date ? Cell::Kind::date_serial : Cell::Kind::number;
    cell.number = number;
  }
  return cell;
}

// Takes the first sheet in workbook order and follows its relationship id. An empty result covers
// both a workbook without sheets and an id that has no target.
std::string first_sheet_part(const pugi::xml_document& workbook, const Relationships& rels) {
  for (auto s : child(child(workbook, "workbook"), "sheets").children()) {
    if (local_name(s) != "sheet") continue;
    auto found = rels.by_id.find(std::string(attribute(s, "id")));
    return found == rels.by_id.end() ? std::string() : found->second;
  }
  return {};
}

}  // namespace

// Lays loose cells out as rows starting at the first used row and the leftmost used column. Cells
// at rows 2 and 4, columns 1 and 3, give three rows: one cell, none, and three cells of which the
// first two are empty. Row lengths therefore differ, and readers must allow for short rows.
CellRows used_range(std::vector<PlacedCell> cells) {
  std::erase_if(cells, [](const PlacedCell& p) { return p.cell.kind == Cell::Kind::empty; });
  if (cells.empty()) return {};
  // A stable sort keeps cells at the same position in the order they came, so the later one
  // overwrites the earlier below.
  std::stable_sort(cells.begin(), cells.end(), [](const PlacedCell& a, const PlacedCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  std::size_t first_row = cells.front().row, last_row = cells.back().row, first_column = cells.front().column;
  // The cells are sorted by row first, so the front cell needn't be the leftmost of the sheet.
  for (const auto& p : cells) first_column = std::min(first_column, p.column);
  CellRows rows(last_row - first_row + 1);
  for (auto& p : cells) {
    auto& row = rows[p.row - first_row];
    std::size_t at = p.column - first_column;
    if (row.size() <= at) row.resize(at + 1);
    row[at] = std::move(p.cell);
  }
  return rows;
}

// Follows the package from its root relationships to the workbook part, then to the first sheet.
// Strings and styles are loaded before the rows, because read_cell needs both to interpret a
// value.
std::expected<CellRows, std::string> read_xlsx(const std::filesystem::path& path) {
  int code = 0;
  Archive archive{zip_open(path.c_str(), ZIP_RDONLY, &code)};
  if (!archive.handle) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message is copied before zip_error_fini releases the memory behind it.
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Reason(reason);
  }
  auto root = relationships(archive.handle, "");
  if (!root) return Reason(root.error());
  // The usual name serves as a fallback when the root relationships don't name a workbook.
  std::string workbook_part = "xl/workbook.xml";
  if (auto found = root->by_type.find("officeDocument"); found != root->by_type.end()) workbook_part = found->second;
  auto workbook = load_part(archive.handle, workbook_part);
  if (!workbook) return Reason(workbook.error());
  if (!*workbook) return Reason("it has no workbook part");
  auto rels = relationships(archive.handle, workbook_part);
  if (!rels) return Reason(rels.error());
  std::string sheet_part = first_sheet_part(**workbook, *rels);
  if (sheet_part.empty()) return Reason("the workbook has no sheets");

  std::vector<std::string> strings;
  // Shared strings and styles are optional: a workbook without them still reads. A part that
  // exists but can't be read or parsed does fail the whole file.
  if (auto found = rels->by_type.find("sharedStrings"); found != rels->by_type.end()) {
    auto doc = load_part(archive.handle, found->second);
    if (!doc) return Reason(doc.error());
    if (*doc) strings = shared_strings(**doc);
  }
  std::vector<bool> dates;
  if (auto found = rels->by_type.find("styles"); found != rels->by_type.end()) {
    auto doc = load_part(archive.handle, found->second);
    if (!doc) return Reason(doc.error());
    if (*doc) dates = date_styles(**doc);
  }
  auto sheet = load_part(archive.handle, sheet_part);
  if (!sheet) return Reason(sheet.error());
  if (!*sheet) return Reason("the first sheet " + sheet_part + " is missing");

  std::vector<PlacedCell> cells;
  std::size_t next_row = 0;
  for (auto row : child(child(**sheet, "worksheet"), "sheetData").children()) {
    if (local_name(row) != "row") continue;
    long number = to_long(attribute(row, "r"));
    // A row without a usable number follows the one before it. Numbers count from 1 in the file
    // and from 0 here.
    std::size_t row_index = number >= 1 && number <= 1048576 ? static_cast<std::size_t>(number - 1) : next_row;
    next_row = row_index + 1;
    std::size_t next_column = 0;
    for (auto c : row.children()) {
      if (local_name(c) != "c") continue;
      std::size_t column = next_column, ref_row = row_index;
      // A cell without a usable reference goes right after the previous cell of its row. When
      // there is one, its own row number is used, even if it differs from the row element's.
      if (!parse_reference(attribute(c, "r"), column, ref_row)) column = next_column, ref_row = row_index;
      next_column = column + 1;
      Cell cell = read_cell(c, strings, dates);
      if (cell.kind != Cell::Kind::empty) cells.push_back({ref_row, column, std::move(cell)});
    }
  }
  return used_range(std::move(cells));
}

}  // namespace quickbooks::workbook
