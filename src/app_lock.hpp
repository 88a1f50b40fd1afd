#pragma once
// One program per data folder: a second program started on the same application data folder
// would work on the same company files behind the first one's back.
#include <filesystem>
#include <string_view>

#include "error.hpp"

inline constexpr std::string_view already_open_message =
    "Bexlor Accounting is already open. Switch to its window, or close it before starting it again.";

// Holds an advisory lock on a file in the application data folder; the system releases it when
// the holder ends, however it ends (a crash or a kill included).
class AppLock {
public:
  AppLock(AppLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  AppLock& operator=(AppLock&&) = delete;
  AppLock(const AppLock&) = delete;
  AppLock& operator=(const AppLock&) = delete;
  ~AppLock();

private:
  explicit AppLock(int fd) : fd_(fd) {}
  friend Result<AppLock> lock_data_folder(const std::filesystem::path& data_dir);
  int fd_;
};

// Takes the lock of the data folder (made when missing). Fails with already_open_message
// (Invalid) while another program holds it, or with the Io error that kept the lock file from
// being made.
Result<AppLock> lock_data_folder(const std::filesystem::path& data_dir);
