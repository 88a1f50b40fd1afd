#pragma once
// Owners of libzip's read handles, closed however the reading ends.
#include <zip.h>

namespace zip_reading {

struct Archive {
  ::zip_t* handle = nullptr;
  Archive() = default;
  explicit Archive(::zip_t* h) : handle(h) {}
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    if (handle) zip_discard(handle);
  }
};

struct EntryFile {
  ::zip_file_t* handle = nullptr;
  EntryFile() = default;
  explicit EntryFile(::zip_file_t* h) : handle(h) {}
  EntryFile(const EntryFile&) = delete;
  EntryFile& operator=(const EntryFile&) = delete;
  ~EntryFile() {
    if (handle) zip_fclose(handle);
  }
};

}  // namespace zip_reading
