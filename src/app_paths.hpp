#pragma once
// The per-user folders the program uses, resolved the way the desktop does it:
// application data under XDG_DATA_HOME (or ~/.local/share), documents under
// XDG_DOCUMENTS_DIR (or ~/Documents).
#include <filesystem>
#include <optional>

#include "error.hpp"

inline constexpr const char* app_identifier = "ca.bexlor.accounting";

class AppPaths {
public:
  // Reads the environment at each call, as the shell would.
  static AppPaths from_environment() { return AppPaths(); }
  // Fixed folders, for tests.
  static AppPaths fixed(std::filesystem::path data_dir, std::optional<std::filesystem::path> documents_dir);

  // The application data folder; a Shell error when the system gives none.
  Result<std::filesystem::path> data_dir() const;
  // The user's Documents folder, when the system has one.
  std::optional<std::filesystem::path> documents_dir() const;

private:
  std::optional<std::filesystem::path> data_dir_;
  std::optional<std::filesystem::path> documents_dir_;
  bool fixed_ = false;
};
