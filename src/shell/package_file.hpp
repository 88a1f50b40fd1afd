#pragma once
// The new program file while it is downloaded, checked and installed: a temporary file beside
// the executable, so that renaming it over the executable is one step of the file system and
// the program file is at every moment either the old one or the new one, complete. It is
// removed when it goes out of scope without having been installed.
#include <filesystem>
#include <string_view>

#include "error.hpp"

namespace shell {

class PackageFile {
public:
  // Fails when the executable isn't known or its folder can't be written.
  static Result<PackageFile> create_beside(const std::filesystem::path& executable);
  PackageFile(PackageFile&& other) noexcept;
  PackageFile& operator=(PackageFile&& other) noexcept;
  ~PackageFile();

  Status write(std::string_view bytes);
  // Syncs and closes the file: what is checked afterwards is what will be installed.
  Status finish();
  const std::filesystem::path& path() const { return path_; }
  // Gives the file the executable's permissions and renames it over the executable.
  Status install_over(const std::filesystem::path& executable);

private:
  PackageFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  void discard();

  std::filesystem::path path_;  // empty once installed or moved from
  int fd_ = -1;
};

}  // namespace shell
