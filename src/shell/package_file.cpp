#include "shell/package_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "files/paths.hpp"

namespace shell {
namespace {

std::string system_reason() { return std::strerror(errno); }

std::unexpected<Error> failure(const std::string& what) { return fail(Error::shell(what + ": " + system_reason())); }

}  // namespace

Result<PackageFile> PackageFile::create_beside(const std::filesystem::path& executable) {
  if (executable.empty()) return fail(Error::shell("The program's own file is not known, so it can't be updated."));
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return failure("Couldn't find the program file " + executable.string());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = files::temporary_beside(executable, "update-" + std::to_string(random()));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd >= 0) return PackageFile(std::move(path), fd);
    if (errno != EEXIST) break;
  }
  return failure("Couldn't write the new program file in " + executable.parent_path().string());
}

PackageFile::PackageFile(PackageFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
  other.path_.clear();
  other.fd_ = -1;
}

PackageFile& PackageFile::operator=(PackageFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    other.path_.clear();
    other.fd_ = -1;
  }
  return *this;
}

PackageFile::~PackageFile() { discard(); }

void PackageFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

Status PackageFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failure("Couldn't write the new program file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status PackageFile::finish() {
  if (fd_ < 0) return {};
  if (::fsync(fd_) != 0) return failure("Couldn't write the new program file");
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return failure("Couldn't write the new program file");
  return {};
}

Status PackageFile::install_over(const std::filesystem::path& executable) {
  BEX_TRY(finish());
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return failure("Couldn't find the program file " + executable.string());
  if (::chmod(path_.c_str(), current.st_mode & 07777) != 0)
    return failure("Couldn't make the new program file runnable");
  if (::rename(path_.c_str(), executable.c_str()) != 0) return failure("Couldn't put the new program file in place");
  path_.clear();
  if (int dir = ::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace shell
