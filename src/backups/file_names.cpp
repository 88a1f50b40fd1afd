#include "backups/file_names.hpp"

#include <cstdint>

namespace backups {
namespace fs = std::filesystem;

Result<std::string> local_stamp(db::Connection& conn) {
  BEX_ASSIGN(auto stamp, conn.query_optional_text("SELECT strftime('%Y-%m-%d %H%M', 'now', 'localtime')"));
  if (!stamp) return fail(db::Connection::no_rows());
  return *stamp;
}

std::string stem_of(std::string_view file_name) {
  constexpr std::string_view ending = ".sqlite";
  if (file_name.ends_with(ending)) file_name.remove_suffix(ending.size());
  return std::string(file_name);
}

bool exists_in_any_form(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string free_name(const fs::path& folder, std::string_view stem, std::string_view middle,
                      std::string_view extension) {
  std::string base = std::string(stem) + " " + std::string(middle);
  std::string name = base + "." + std::string(extension);
  for (std::int32_t n = 2; exists_in_any_form(folder / name) && n < INT32_MAX; ++n)
    name = base + " (" + std::to_string(n) + ")." + std::string(extension);
  return name;
}

}  // namespace backups
