#pragma once
// A fresh company file with helpers to post bank and card activity and find its lines.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "ledger/manual_entries.hpp"
#include "reconcile/reconcile.hpp"
#include "support/company_file.hpp"

namespace reconcile_test {

template <class T>
std::string message(const Result<T>& r) {
  return testing_support::failure(r);
}

struct Books : testing_support::CompanyFile {
  Books() : CompanyFile("company.sqlite") {}

  // Posts debit `to` / credit `from` and answers the id of the line on `line_of`.
  std::int64_t post(const std::string& date, std::int64_t cents, const std::string& to, const std::string& from,
                    const std::string& line_of, const std::string& memo = "") {
    ledger::NewJournalEntry entry{date, memo, {{account(to), "", cents, 0}, {account(from), "", 0, cents}}};
    auto id = ledger::post_journal_entry(conn, entry, "manual");
    EXPECT_TRUE(id) << id.error().message();
    auto line =
        conn.query_int64("SELECT id FROM journal_lines WHERE entry_id = ?1 AND account_id = ?2", *id, account(line_of));
    EXPECT_TRUE(line);
    return line ? *line : 0;
  }
  // Money into chequing (1010) from sales, and out of it for rent.
  std::int64_t deposit(const std::string& date, std::int64_t cents) {
    return post(date, cents, "1010", "4000", "1010");
  }
  std::int64_t cheque(const std::string& date, std::int64_t cents) { return post(date, cents, "6100", "1010", "1010"); }
  // A charge on the credit card (2400) and a payment of it from chequing.
  std::int64_t charge(const std::string& date, std::int64_t cents) { return post(date, cents, "6170", "2400", "2400"); }

  std::int64_t start(const std::string& number, const std::string& date, std::int64_t balance) {
    auto id = reconcile::start(conn, account(number), {date, balance});
    EXPECT_TRUE(id) << id.error().message();
    return id ? *id : 0;
  }

  reconcile::Detail detail(std::int64_t id) {
    auto d = reconcile::get(conn, id);
    EXPECT_TRUE(d) << d.error().message();
    return d ? *d : reconcile::Detail{};
  }

  void tick(std::int64_t id, std::vector<std::int64_t> lines, bool cleared = true) {
    auto done = reconcile::set_cleared(conn, id, lines, cleared);
    ASSERT_TRUE(done) << done.error().message();
  }

  // Ticks everything offered and finishes.
  void finish_all(std::int64_t id) {
    std::vector<std::int64_t> lines;
    for (const auto& line : detail(id).lines)
      if (!line.cleared) lines.push_back(line.line_id);
    tick(id, lines);
    auto done = reconcile::finish(conn, id);
    ASSERT_TRUE(done) << done.error().message();
  }
};

inline std::vector<std::int64_t> line_ids(const std::vector<reconcile::Line>& lines) {
  std::vector<std::int64_t> ids;
  for (const auto& line : lines) ids.push_back(line.line_id);
  return ids;
}

}  // namespace reconcile_test
