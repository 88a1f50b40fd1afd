#pragma once
// A company filing HST quarterly, with hand-worked sales and purchases in the first two
// quarters of 2025 and one untaxed sale in the third.
//
//   Q1  2025-01-15 sale      Dr 1100 113000 / Cr 4000 100000, Cr 2100 13000
//       2025-02-10 purchase  Dr 5000 40000, Dr 2110 5200 / Cr 2000 45200
//       2025-03-31 exempt    Dr 1010 20000 / Cr 4000 20000
//       → line 101 120000, 103 13000, 106 5200, 109 7800
//   Q2  2025-04-20 sale      Dr 1100 226000 / Cr 4000 200000, Cr 2100 26000
//       2025-05-05 purchase  Dr 5000 300000, Dr 2110 39000 / Cr 2000 339000
//       2025-06-12 credit    Dr 4000 10000, Dr 2100 1300 / Cr 1100 11300
//       → line 101 190000, 103 24700, 106 39000, 109 -14300
//   Q3  2025-08-01 exempt    Dr 1010 5000 / Cr 4000 5000
//       → line 101 5000, nothing on the tax accounts: a nil return
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "ledger/entries.hpp"
#include "ledger/posting.hpp"
#include "support/company_file.hpp"
#include "support/stored_lines.hpp"

namespace gst_tests {

using ledger::NewJournalEntry;
using ledger::NewJournalLine;

inline NewJournalLine dr(std::int64_t account, std::int64_t cents) { return {account, "", cents, 0}; }
inline NewJournalLine cr(std::int64_t account, std::int64_t cents) { return {account, "", 0, cents}; }

using testing_support::failure;

using testing_support::StoredLine;

struct Books : testing_support::CompanyFile {
  std::int64_t cash = 0, chequing = 0, receivables = 0, payables = 0, collected = 0, paid = 0, payable = 0, sales = 0,
               purchases = 0;

  Books() {
    EXPECT_TRUE(
        conn.execute("INSERT INTO company_info (id, name, gst_hst_frequency) VALUES (1, 'HST Books', 'quarterly')"));
    cash = account("1000");
    chequing = account("1010");
    receivables = account("1100");
    payables = account("2000");
    collected = account("2100");
    paid = account("2110");
    payable = account("2120");
    sales = account("4000");
    purchases = account("5000");
  }

  std::int64_t post(const std::string& date, std::vector<NewJournalLine> lines, std::string_view source = "manual") {
    auto id = db::in_transaction(conn, [&](db::Connection& c) {
      return ledger::insert_journal_entry(c, {date, "", std::move(lines)}, source, std::nullopt);
    });
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }

  void post_two_quarters() {
    post("2025-01-15", {dr(receivables, 113000), cr(sales, 100000), cr(collected, 13000)}, "invoice");
    post("2025-02-10", {dr(purchases, 40000), dr(paid, 5200), cr(payables, 45200)}, "bill");
    post("2025-03-31", {dr(chequing, 20000), cr(sales, 20000)});
    post("2025-04-20", {dr(receivables, 226000), cr(sales, 200000), cr(collected, 26000)}, "invoice");
    post("2025-05-05", {dr(purchases, 300000), dr(paid, 39000), cr(payables, 339000)}, "bill");
    post("2025-06-12", {dr(sales, 10000), dr(collected, 1300), cr(receivables, 11300)}, "invoice");
    post("2025-08-01", {dr(chequing, 5000), cr(sales, 5000)});
  }

  void lock(const std::string& date) {
    EXPECT_TRUE(conn.execute("UPDATE company_info SET locked_through = ?1 WHERE id = 1", date));
  }

  std::vector<StoredLine> lines_of(std::int64_t entry_id) { return testing_support::stored_lines(conn, entry_id); }

  // Balance of an account over all dates, debits positive.
  std::int64_t balance(std::int64_t account) {
    return count("SELECT COALESCE(SUM(debit_cents - credit_cents), 0) FROM journal_lines WHERE account_id = " +
                 std::to_string(account));
  }
};

}  // namespace gst_tests
