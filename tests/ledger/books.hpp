#pragma once
// A fresh company file for the ledger tests, with helpers to post and inspect it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "ledger/entries.hpp"
#include "ledger/posting.hpp"
#include "support/temp_dir.hpp"

namespace ledger_tests {

using ledger::NewJournalEntry;
using ledger::NewJournalLine;

inline NewJournalLine debit(std::int64_t account, std::int64_t cents, std::string description = "") {
  return {account, std::move(description), cents, 0};
}
inline NewJournalLine credit(std::int64_t account, std::int64_t cents, std::string description = "") {
  return {account, std::move(description), 0, cents};
}

// The message of a failed result, or "" when it succeeded.
template <class T>
std::string failure(const Result<T>& result) {
  return result ? std::string() : result.error().message();
}

// A fresh company file at `path`: the migrations run in memory and the result is written out
// once, since each script's sync to disk is what makes a new file slow to build.
inline void make_company_file(const std::filesystem::path& path) {
  auto memory = db::open(":memory:");
  ASSERT_TRUE(memory) << memory.error().message();
  ASSERT_TRUE(memory->execute("VACUUM INTO ?1", path.string()));
}

struct Books {
  testing_support::TempDir dir;
  db::Connection conn;

  Books() {
    make_company_file(dir / "books.sqlite");
    auto opened = db::open(dir / "books.sqlite");
    if (!opened) {
      ADD_FAILURE() << opened.error().message();
      return;
    }
    conn = std::move(*opened);
    EXPECT_TRUE(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Test Books')"));
  }

  std::int64_t account(const std::string& number) {
    auto id = conn.query_int64("SELECT id FROM accounts WHERE number = ?1", number);
    EXPECT_TRUE(id) << number;
    return id ? *id : 0;
  }

  void lock(std::optional<std::string> date) {
    EXPECT_TRUE(conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", date));
  }

  std::int64_t count(const std::string& sql) {
    auto n = conn.query_int64(sql);
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
  }

  // Posts through the single posting path inside a transaction of its own.
  Result<std::int64_t> post(const NewJournalEntry& entry, std::string_view source = "manual",
                            std::optional<std::int64_t> source_id = std::nullopt) {
    return db::in_transaction(conn, [&](db::Connection& c) {
      return ledger::insert_journal_entry(c, entry, source, source_id);
    });
  }

  // A plain two-line entry: cash (1000) debited, sales (4000) credited.
  std::int64_t post_sale(const std::string& date, std::int64_t cents, const std::string& memo = "Sale") {
    auto id = post({date, memo, {debit(account("1000"), cents), credit(account("4000"), cents)}});
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
};

}  // namespace ledger_tests
