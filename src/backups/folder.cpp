#include "backups/folder.hpp"

#include "files/paths.hpp"
#include "settings/settings.hpp"
#include "text/unicode.hpp"

namespace commands {
namespace fs = std::filesystem;

namespace {
constexpr const char* folder_key = "backup_folder";
constexpr const char* default_folder_name = "Bexlor Accounting Backups";
}  // namespace

Result<BackupFolder> backup_folder(const AppPaths& paths) {
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  auto chosen = settings::Settings::load(data_dir).get(folder_key);
  if (chosen && !chosen->empty()) return BackupFolder{fs::path(*chosen), false};
  auto documents = paths.documents_dir();
  fs::path base = documents ? *documents : data_dir;
  return BackupFolder{base / default_folder_name, true};
}

Status choose_backup_folder(const AppPaths& paths, const std::optional<std::string>& folder) {
  std::optional<std::string> chosen;
  if (folder) {
    std::string text = text::trim_white_space(*folder);
    if (!text.empty()) chosen = std::move(text);
  }
  if (chosen) {
    std::error_code ec;
    // A relative path would mean another folder depending on where the program was started.
    auto path = files::path_from(*chosen);
    if (!path || !path->is_absolute() || !fs::is_directory(*path, ec))
      return invalid("The folder " + *chosen + " wasn't found.");
  }
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  return settings::update(data_dir, [&](settings::Settings& s) -> Status {
    s.set(folder_key, chosen);
    return {};
  });
}

}  // namespace commands
