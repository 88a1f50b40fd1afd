#pragma once
// A fresh company file in a temporary folder, with helpers to find accounts and lock the books.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "ledger/entries.hpp"
#include "support/temp_dir.hpp"

namespace recurring_test {

struct Books {
  testing_support::TempDir dir;
  db::Connection conn;

  Books() {
    auto opened = db::open(dir / "company.sqlite");
    if (!opened) ADD_FAILURE() << opened.error().message();
    else conn = std::move(*opened);
  }

  std::int64_t account(const std::string& number) {
    auto id = conn.query_int64("SELECT id FROM accounts WHERE number = ?1", number);
    EXPECT_TRUE(id) << number;
    return id ? *id : 0;
  }

  void lock_through(const std::string& date) {
    auto done = conn.execute(
        "INSERT INTO company_info (id, name, locked_through) VALUES (1, 'Test Books', ?1) "
        "ON CONFLICT (id) DO UPDATE SET locked_through = excluded.locked_through",
        date);
    ASSERT_TRUE(done) << done.error().message();
  }

  void deactivate(const std::string& number) {
    ASSERT_TRUE(conn.execute("UPDATE accounts SET is_active = 0 WHERE number = ?1", number));
  }

  std::int64_t count(const std::string& sql) {
    auto n = conn.query_int64(sql);
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
  }

  // Rent: debit 6100 Rent, credit 1010 Chequing Account.
  std::vector<ledger::NewJournalLine> rent_lines(std::int64_t cents) {
    return {{account("6100"), "Rent", cents, 0}, {account("1010"), "", 0, cents}};
  }
};

}  // namespace recurring_test
