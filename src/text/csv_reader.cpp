#include "text/csv_reader.hpp"

#include "text/unicode.hpp"

namespace csv {

Result<Rows> parse(std::string_view bytes) {
  Rows rows;
  Row row;
  std::string field;
  bool quoted = false;         // inside a quoted part of the field
  bool field_touched = false;  // the current field has text or a quote already
  bool record_begun = false;   // the current record has anything at all
  auto end_field = [&] {
    row.push_back(std::move(field));
    field.clear();
    field_touched = false;
  };
  auto end_record = [&] {
    if (record_begun) end_field();
    rows.push_back(std::move(row));
    row.clear();
    record_begun = false;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (quoted) {
      if (c != '"') {
        field.push_back(c);
      } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        // Quotes open a quoted part only at the start of a field; elsewhere they are text.
        if (!field_touched)
          quoted = true;
        else
          field.push_back(c);
        field_touched = record_begun = true;
        break;
      case ',':
        end_field();
        record_begun = true;
        break;
      case '\r':
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        end_record();
        break;
      case '\n': end_record(); break;
      default: field.push_back(c); field_touched = record_begun = true;
    }
  }
  if (quoted) return invalid("a quoted field is not closed");
  if (record_begun) end_record();
  return rows;
}

namespace {

// Printable ASCII with no space at either end: nothing to replace, trim or drop. Most cells of
// a large export are like this, and they skip the code-point walk.
bool already_clean(std::string_view field) {
  if (!field.empty() && (field.front() == ' ' || field.back() == ' ')) return false;
  for (char c : field) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return false;
  }
  return true;
}

}  // namespace

std::string clean_cell(std::string_view field) {
  if (already_clean(field)) return std::string(field);
  std::string text = text::trim_white_space(text::replace_invalid_utf8(field));
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  std::size_t start = 0;
  while (std::string_view(text).substr(start).starts_with(bom)) start += bom.size();
  return start ? text.substr(start) : text;
}

Result<Rows> read_cells(std::string_view bytes) {
  BEX_ASSIGN(auto rows, parse(bytes));
  for (auto& row : rows)
    for (auto& cell : row)
      if (!already_clean(cell)) cell = clean_cell(cell);
  return rows;
}

}  // namespace csv
