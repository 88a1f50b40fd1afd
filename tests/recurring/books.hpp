#pragma once
// A fresh company file in a temporary folder, with helpers to find accounts and lock the books.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "ledger/entries.hpp"
#include "support/company_file.hpp"

namespace recurring_test {

struct Books : testing_support::CompanyFile {
  Books() : CompanyFile("company.sqlite") {}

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

  // Rent: debit 6100 Rent, credit 1010 Chequing Account.
  std::vector<ledger::NewJournalLine> rent_lines(std::int64_t cents) {
    return {{account("6100"), "Rent", cents, 0}, {account("1010"), "", 0, cents}};
  }
};

}  // namespace recurring_test
