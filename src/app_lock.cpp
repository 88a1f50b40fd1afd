#include "app_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {
Error errno_error(int error) { return Error::io(std::error_code(error, std::generic_category()).message()); }
}  // namespace

AppLock::~AppLock() {
  if (fd_ >= 0) ::close(fd_);
}

Result<AppLock> lock_data_folder(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail(Error::io(ec.message()));
  // Closed on exec, so that a restart after an update can take the lock again.
  int fd = ::open((data_dir / "running.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno_error(errno));
  // flock locks belong to the open file, so a second open in the same process is refused too.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) return invalid(already_open_message);
    return fail(errno_error(error));
  }
  return AppLock(fd);
}
