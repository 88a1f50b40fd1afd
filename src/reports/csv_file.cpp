#include "reports/csv_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "companies/text.hpp"

namespace reports {
namespace {

bool ends_with_csv(std::string_view path) { return companies::lower_full(path).ends_with(".csv"); }

Error os_error(int code) { return Error::io(std::error_code(code, std::generic_category()).message()); }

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

// A name beside the target that no other save in this process uses at the same time.
std::string temporary_path(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".partial";
}

}  // namespace

Status save_csv(std::string_view path, std::string_view contents) {
  if (!ends_with_csv(path)) return invalid("Save the export as a .csv file.");
  const std::string target(path);
  const std::string temporary = temporary_path(target);

  // A replaced file keeps its permissions.
  mode_t mode = 0666;
  struct stat existing {};
  bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (replacing) mode = existing.st_mode & 07777;

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return fail(os_error(errno));
  auto discard = [&](Error error) -> Status {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(std::move(error));
  };
  if (replacing && ::fchmod(fd, mode) != 0) return discard(os_error(errno));
  if (auto done = write_all(fd, "\xEF\xBB\xBF"); !done) return discard(done.error());
  if (auto done = write_all(fd, contents); !done) return discard(done.error());
  if (::fsync(fd) != 0) return discard(os_error(errno));
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    return fail(os_error(code));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    return fail(os_error(code));
  }
  return {};
}

}  // namespace reports
