#include "reports/csv_file.hpp"

#include <filesystem>
#include <string>

#include "files/replace_file.hpp"
#include "text/unicode.hpp"

namespace reports {
namespace {

bool ends_with_csv(std::string_view path) { return text::lower_full(path).ends_with(".csv"); }

}  // namespace

Status save_csv(std::string_view path, std::string_view contents) {
  if (!ends_with_csv(path)) return invalid("Save the export as a .csv file.");
  return files::replace_file(std::filesystem::path(std::string(path)), {"\xEF\xBB\xBF", contents});
}

}  // namespace reports
