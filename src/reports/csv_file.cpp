#include "reports/csv_file.hpp"

#include <filesystem>
#include <string>

#include "files/paths.hpp"
#include "files/replace_file.hpp"
#include "text/unicode.hpp"

namespace reports {
namespace {

bool ends_with_csv(std::string_view path) { return text::lower_full(path).ends_with(".csv"); }

}  // namespace

Status save_csv(std::string_view path, std::string_view contents) {
  BEX_ASSIGN(auto target, files::path_from(path));
  if (!ends_with_csv(path)) return invalid("Save the export as a .csv file.");
  return files::replace_file(target, {"\xEF\xBB\xBF", contents});
}

}  // namespace reports
