#pragma once
// Writing a whole file so that a reader sees either the old contents or the new ones in full.
#include <filesystem>
#include <string_view>

#include "error.hpp"

namespace files {

// A file written in full (created exclusively, synced) under a fresh name beside its target,
// for the caller to put in place when the rest of its work has gone through. Removed unless
// put in place.
class StagedFile {
public:
  static Result<StagedFile> write(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  ~StagedFile();

  // Renames it over the target; on failure it is removed and the target is left as it was.
  Status put_in_place();

private:
  StagedFile(std::filesystem::path target, std::filesystem::path temporary)
      : target_(std::move(target)), temporary_(std::move(temporary)) {}
  std::filesystem::path target_, temporary_;  // temporary_ is empty once put in place
};

// Writes the parts, in order, as a StagedFile and puts it in place. A replaced file keeps its
// permissions; on any failure the temporary file is removed and target is left as it was.
Status replace_file(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);

// An operating-system error code as an Io error with the system's text.
Error os_error(int code);

}  // namespace files
