#include "backups/history.hpp"
#include "companies/company_files.hpp"
#include "companies/host.hpp"

using namespace company_tests;

namespace {

struct Books {
  testing_support::TempDir dir;
  db::Connection conn;
  Books() {
    EXPECT_TRUE(companies::create(dir.path(), "Maple", 1, {}));
    conn = std::move(*db::open(dir / "maple.sqlite"));
  }
  void backup_at(const std::string& modifier, const std::string& name = "b.bexlorbackup") {
    ASSERT_TRUE(
        conn.execute("INSERT INTO backups (made_at, file_name, folder, size_bytes) "
                     "VALUES (datetime('now', ?1), ?2, '/b', 1)",
                     modifier, name));
  }
};

}  // namespace

TEST(BackupHistory, DueRule) {
  {
    Books books;
    auto h = backups::history(books.conn);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->recent.empty());
    EXPECT_EQ(h->days_since, std::nullopt);
    EXPECT_FALSE(h->due);  // nothing to lose yet
    post_entry(books.conn, "2026-01-05", 100);
    EXPECT_TRUE(backups::history(books.conn)->due);
  }
  struct Case {
    std::string modifier;
    std::int64_t days;
    bool due;
  };
  Books books;
  post_entry(books.conn, "2026-01-05", 100);
  for (const auto& c : std::vector<Case>{{"-1 minutes", 0, false},
                                         {"-167 hours", 6, false},  // 6 days and 23 hours
                                         {"-168 hours", 7, true},
                                         {"-30 days", 30, true},
                                         {"+2 days", -1, false}}) {  // the clock was set back
    ASSERT_TRUE(books.conn.exec("DELETE FROM backups"));
    books.backup_at(c.modifier);
    auto h = backups::history(books.conn);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->days_since, c.days) << c.modifier;
    EXPECT_EQ(h->due, c.due) << c.modifier;
  }
}

TEST(BackupHistory, ListsTheTenNewestWhileCountingFromTheNewest) {
  Books books;
  for (int i = 1; i <= 11; ++i) books.backup_at("-" + std::to_string(20 - i) + " days", "b" + std::to_string(i));
  books.backup_at("-9 days", "same-second");  // the same second as b11: the later row comes first
  auto h = backups::history(books.conn);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->recent.size(), 10u);
  EXPECT_EQ(h->recent[0].file_name, "same-second");
  EXPECT_EQ(h->recent[1].file_name, "b11");
  EXPECT_EQ(h->recent[9].file_name, "b3");
  EXPECT_EQ(h->days_since, 9);
  EXPECT_TRUE(h->due);
}
