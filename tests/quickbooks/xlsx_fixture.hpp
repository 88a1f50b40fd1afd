#pragma once
// Workbooks assembled part by part for the import's tests and benchmarks: a ZIP of XML parts,
// with the sheet under a name other than sheet1.xml and its rows placed anywhere.
#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace xlsx_fixture {

using Parts = std::map<std::string, std::string>;

inline void write_zip(const std::filesystem::path& path, const Parts& parts) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, body] : parts) {
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

inline std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

inline std::string column_letters(std::size_t column) {
  std::string out;
  for (++column; column > 0; column = (column - 1) / 26) out.insert(out.begin(), char('A' + (column - 1) % 26));
  return out;
}

// A cell as written into the sheet: inner XML of <c> and its attributes.
struct CellXml {
  std::string attributes;  // such as t="s" or s="1"
  std::string inner;       // such as <v>3</v>
};

inline CellXml text_cell(const std::string& text) {
  return {"t=\"inlineStr\"", "<is><t>" + escape(text) + "</t></is>"};
}
inline CellXml number_cell(const std::string& number, int style = 0) {
  return {style ? "s=\"" + std::to_string(style) + "\"" : "", "<v>" + number + "</v>"};
}

// A sheet whose first row is `first_row` and first column `first_column` (both from 0).
inline std::string sheet_xml(const std::vector<std::vector<CellXml>>& rows, std::size_t first_row = 0,
                             std::size_t first_column = 0) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1\"/><sheetData>";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string number = std::to_string(first_row + r + 1);
    out += "<row r=\"" + number + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto& cell = rows[r][c];
      if (cell.inner.empty()) continue;
      out += "<c r=\"" + column_letters(first_column + c) + number + "\"" +
             (cell.attributes.empty() ? "" : " " + cell.attributes) + ">" + cell.inner + "</c>";
    }
    out += "</row>";
  }
  return out + "</sheetData></worksheet>";
}

// The parts of a workbook whose first sheet is `sheet_part` (under xl/), with shared strings
// and styles when given.
inline Parts workbook(const std::string& sheet_xml, const std::string& shared_strings = "",
                      const std::string& styles = "", const std::string& sheet_part = "worksheets/report.xml") {
  Parts parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["_rels/.rels"] =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  parts["xl/workbook.xml"] =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Report\" sheetId=\"7\" r:id=\"rId9\"/><sheet name=\"Other\" sheetId=\"1\" r:id=\"rId1\"/>"
      "</sheets></workbook>";
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId9\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"" +
      sheet_part +
      "\"/><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>";
  if (!shared_strings.empty()) {
    rels +=
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>";
    parts["xl/sharedStrings.xml"] = shared_strings;
  }
  if (!styles.empty()) {
    rels +=
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
    parts["xl/styles.xml"] = styles;
  }
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  parts["xl/" + sheet_part] = sheet_xml;
  // A decoy that a reader looking for sheet1.xml would take.
  parts["xl/worksheets/sheet1.xml"] = xlsx_fixture::sheet_xml({{text_cell("decoy")}});
  return parts;
}

// Styles: 0 general, 1 the built-in date format 14, 2 a custom "dd/mm/yyyy", 3 a custom
// format with letters only inside quotes and brackets.
inline std::string date_styles() {
  return "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"[Red]#,##0.00&quot; days&quot;\"/></numFmts>"
         "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
         "</cellXfs></styleSheet>";
}

// Rows of plain texts, each text cell an inline string; "=n:" in front writes a number cell.
inline std::vector<std::vector<CellXml>> cells_of(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<CellXml>> out;
  for (const auto& row : rows) {
    std::vector<CellXml> cells;
    for (const auto& text : row) {
      if (text.empty())
        cells.push_back({});
      else if (text.starts_with("=n:"))
        cells.push_back(number_cell(text.substr(3)));
      else
        cells.push_back(text_cell(text));
    }
    out.push_back(std::move(cells));
  }
  return out;
}

}  // namespace xlsx_fixture
