#pragma once
// A fresh company file in a temporary folder with a connection of its own: the books every
// area's tests start from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/connection.hpp"
#include "error.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

// The message of a failed result, or "" when it succeeded.
template <class T>
std::string failure(const Result<T>& result) {
  return result ? std::string() : result.error().message();
}

// A fresh company file at `path`: the migrations run in memory and the result is written out
// once, since each script's sync to disk is what makes a new file slow to build.
void make_company_file(const std::filesystem::path& path);

struct CompanyFile {
  explicit CompanyFile(const std::string& file_name = "books.sqlite");

  TempDir dir;
  std::filesystem::path path;
  db::Connection conn;

  // The id of the account with this number.
  std::int64_t account(const std::string& number);
  // The single number a query answers, or -1 when it fails.
  std::int64_t count(const std::string& sql);
};

}  // namespace testing_support
