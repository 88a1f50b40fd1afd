#include "support/company_file.hpp"

namespace testing_support {

void make_company_file(const std::filesystem::path& path) {
  auto memory = db::open(":memory:");
  ASSERT_TRUE(memory) << memory.error().message();
  ASSERT_TRUE(memory->execute("VACUUM INTO ?1", path.string()));
}

CompanyFile::CompanyFile(const std::string& file_name) : path(dir / file_name) {
  make_company_file(path);
  auto opened = db::open(path);
  if (!opened) {
    ADD_FAILURE() << opened.error().message();
    return;
  }
  conn = std::move(*opened);
}

std::int64_t CompanyFile::account(const std::string& number) {
  auto id = conn.query_int64("SELECT id FROM accounts WHERE number = ?1", number);
  EXPECT_TRUE(id) << number;
  return id ? *id : 0;
}

std::int64_t CompanyFile::count(const std::string& sql) {
  auto n = conn.query_int64(sql);
  EXPECT_TRUE(n) << sql;
  return n ? *n : -1;
}

}  // namespace testing_support
