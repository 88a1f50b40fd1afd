#pragma once
// A fresh company file for the ledger tests, with helpers to post and inspect it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "ledger/entries.hpp"
#include "ledger/posting.hpp"
#include "support/company_file.hpp"

namespace ledger_tests {

using ledger::NewJournalEntry;
using ledger::NewJournalLine;

inline NewJournalLine debit(std::int64_t account, std::int64_t cents, std::string description = "") {
  return {account, std::move(description), cents, 0};
}
inline NewJournalLine credit(std::int64_t account, std::int64_t cents, std::string description = "") {
  return {account, std::move(description), 0, cents};
}

using testing_support::failure;
using testing_support::make_company_file;

struct Books : testing_support::CompanyFile {
  Books() { EXPECT_TRUE(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Test Books')")); }

  void lock(std::optional<std::string> date) {
    EXPECT_TRUE(conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", date));
  }

  // Posts through the single posting path inside a transaction of its own.
  Result<std::int64_t> post(const NewJournalEntry& entry, std::string_view source = "manual",
                            std::optional<std::int64_t> source_id = std::nullopt) {
    return db::in_transaction(
        conn, [&](db::Connection& c) { return ledger::insert_journal_entry(c, entry, source, source_id); });
  }

  // A plain two-line entry: cash (1000) debited, sales (4000) credited.
  std::int64_t post_sale(const std::string& date, std::int64_t cents, const std::string& memo = "Sale") {
    auto id = post({date, memo, {debit(account("1000"), cents), credit(account("4000"), cents)}});
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
};

}  // namespace ledger_tests
