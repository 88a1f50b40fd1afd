#include "files/replace_file.hpp"

#include "files/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace files {

Error os_error(int code) { return Error::io(std::system_category().message(code)); }

namespace {

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<StagedFile> StagedFile::write(const std::filesystem::path& target,
                                     std::initializer_list<std::string_view> parts) {
  static std::atomic<unsigned> counter{0};
  BEX_TRY(check_path(target));
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporary_beside(target, std::to_string(::getpid()) + "." + std::to_string(counter++) + ".partial");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(os_error(errno));
  }
  if (fd < 0) return fail(os_error(EEXIST));

  auto give_up = [&](Error error) -> Result<StagedFile> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(std::move(error));
  };
  // A file the user made private stays private.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0)
    return give_up(os_error(errno));
  for (auto part : parts)
    if (auto done = write_all(fd, part); !done) return give_up(done.error());
  if (::fsync(fd) != 0) return give_up(os_error(errno));
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    return fail(os_error(code));
  }
  return StagedFile(target, std::move(temporary));
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})) {}

StagedFile::~StagedFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

Status StagedFile::put_in_place() {
  std::filesystem::path temporary = std::exchange(temporary_, {});
  if (::rename(temporary.c_str(), target_.c_str()) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    return fail(os_error(code));
  }
  return {};
}

Status replace_file(const std::filesystem::path& target, std::initializer_list<std::string_view> parts) {
  BEX_ASSIGN(auto staged, StagedFile::write(target, parts));
  return staged.put_in_place();
}

}  // namespace files
