#pragma once
// The lines of a journal entry as the domain tests compare them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace testing_support {

// One journal line as stored: account number, description, debit, credit.
struct StoredLine {
  std::string number;
  std::string description;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
  bool operator==(const StoredLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StoredLine& line) {
  return out << line.number << " '" << line.description << "' Dr " << line.debit << " Cr " << line.credit;
}

// The lines of one journal entry in the order they were stored.
inline std::vector<StoredLine> stored_lines(db::Connection& conn, std::int64_t entry_id) {
  std::vector<StoredLine> out;
  auto stmt = conn.query(
      "SELECT a.number, l.description, l.debit_cents, l.credit_cents FROM journal_lines l "
      "JOIN accounts a ON a.id = l.account_id WHERE l.entry_id = ?1 ORDER BY l.id",
      entry_id);
  EXPECT_TRUE(stmt);
  if (!stmt) return out;
  while (*stmt->step()) out.push_back({stmt->text(0), stmt->text(1), stmt->int64(2), stmt->int64(3)});
  return out;
}

}  // namespace testing_support
