#include "files/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "files/replace_file.hpp"

namespace files {

Status check_path(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return fail(os_error(EINVAL));
  return {};
}

Result<std::filesystem::path> path_from(std::string_view text) {
  std::filesystem::path path{std::string(text)};
  BEX_TRY(check_path(path));
  return path;
}

namespace {

std::size_t name_limit(const std::filesystem::path& folder) {
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& target, std::string_view tag) {
  std::filesystem::path folder = target.parent_path();
  std::string name = target.filename().string();
  std::size_t limit = name_limit(folder);
  std::size_t room = limit > tag.size() + 2 ? limit - tag.size() - 2 : 0;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && is_continuation_byte(name[cut])) --cut;
    name.resize(cut);
  }
  return folder / ("." + name + "." + std::string(tag));
}

}  // namespace files
