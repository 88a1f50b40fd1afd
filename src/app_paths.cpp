#include "app_paths.hpp"

#include <cstdlib>

namespace {
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}
}  // namespace

AppPaths AppPaths::fixed(std::filesystem::path data_dir, std::optional<std::filesystem::path> documents_dir) {
  AppPaths paths;
  paths.data_dir_ = std::move(data_dir);
  paths.documents_dir_ = std::move(documents_dir);
  paths.fixed_ = true;
  return paths;
}

Result<std::filesystem::path> AppPaths::data_dir() const {
  if (fixed_) return *data_dir_;
  if (auto xdg = env_path("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / app_identifier;
  if (auto home = env_path("HOME")) return *home / ".local" / "share" / app_identifier;
  return fail(Error::shell("unknown path"));
}

std::optional<std::filesystem::path> AppPaths::documents_dir() const {
  if (fixed_) return documents_dir_;
  if (auto xdg = env_path("XDG_DOCUMENTS_DIR"); xdg && xdg->is_absolute()) return xdg;
  if (auto home = env_path("HOME")) return *home / "Documents";
  return std::nullopt;
}
