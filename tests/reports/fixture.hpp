#pragma once
// Small books in which every reporting rule shows: a fiscal year starting in April, a prior
// fiscal year, year-end inventory counts, meals, amortization, owner's drawings, a coded
// opening-balance equity account, an unmapped revenue and an unmapped asset account, a GST/HST
// filing entry, a voided entry and one entry after the report dates. The company is open in an
// AppState, and the reports are called as the pages call them.
#include <gtest/gtest.h>

#include <string>

#include "commands/dispatch.hpp"
#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "ledger/reversal.hpp"
#include "support/command_runner.hpp"
#include "support/temp_dir.hpp"

namespace reports_tests {

using ledger::NewJournalLine;

inline NewJournalLine dr(std::int64_t account, std::int64_t cents) { return {account, "", cents, 0}; }
inline NewJournalLine cr(std::int64_t account, std::int64_t cents) { return {account, "", 0, cents}; }

// A company file open in an AppState, with the command table at hand.
struct Company {
  testing_support::TempDir dir;
  testing_support::CommandRunner runner{dir.path()};
  commands::AppState& state = runner.state;

  explicit Company(int fiscal_year_start_month = 1) {
    auto opened = db::open(dir / "books.sqlite");
    if (!opened) {
      ADD_FAILURE() << opened.error().message();
      return;
    }
    EXPECT_TRUE(
        opened->execute("INSERT INTO company_info (id, name, fiscal_year_start_month) VALUES (1, 'Fixture', ?1)",
                        fiscal_year_start_month));
    runner.adopt("books.sqlite", std::move(*opened));
  }

  template <class F>
  auto with_conn(F&& op) {
    return state.with_conn(std::forward<F>(op));
  }

  std::int64_t account(const std::string& number) {
    auto id = with_conn([&](db::Connection& conn) { return ledger::account_id_by_number(conn, number); });
    EXPECT_TRUE(id) << number;
    return id ? *id : 0;
  }

  std::int64_t new_account(const std::string& number, const std::string& name, const std::string& type,
                           std::optional<std::string> gifi = std::nullopt) {
    auto id = with_conn([&](db::Connection& conn) { return ledger::create_account(conn, {number, name, type, gifi}); });
    EXPECT_TRUE(id) << (id ? "" : id.error().message());
    return id ? *id : 0;
  }

  // Posts through the single posting path, in a transaction of its own.
  std::int64_t post(const std::string& date, const std::string& memo, std::vector<NewJournalLine> lines,
                    std::string_view source = "manual") {
    auto id = with_conn([&](db::Connection& conn) {
      return db::in_transaction(conn, [&](db::Connection& c) {
        return ledger::insert_journal_entry(c, {date, memo, std::move(lines)}, source, std::nullopt);
      });
    });
    EXPECT_TRUE(id) << memo << ": " << (id ? "" : id.error().message());
    return id ? *id : 0;
  }

  std::int64_t void_entry(std::int64_t entry_id) {
    auto id = with_conn([&](db::Connection& conn) {
      return db::in_transaction(
          conn, [&](db::Connection& c) { return ledger::insert_reversal(c, entry_id, "manual_void", entry_id); });
    });
    EXPECT_TRUE(id) << (id ? "" : id.error().message());
    return id ? *id : 0;
  }

  // Calls a command as the pages do; answers its JSON result, or its message text on failure.
  Json call(const std::string& name, const Json& args) {
    auto answer = runner.result(name, args);
    return answer ? *answer : Json(answer.error().message());
  }
  // The message of a failing call, or "" when it succeeded.
  std::string failure(const std::string& name, const Json& args) {
    auto answer = runner.result(name, args);
    return answer ? std::string() : answer.error().message();
  }
};

// The fixture's books; fiscal year from April. Every figure the tests expect is worked from
// these entries by hand (amounts in cents).
struct FixtureBooks : Company {
  std::int64_t rent_entry = 0, rent_void = 0;

  FixtureBooks() : Company(4) {
    new_account("1400", "Employee Advance", "asset");     // no GIFI code
    new_account("4500", "Consulting Income", "revenue");  // no GIFI code
    auto a = [&](const char* number) { return account(number); };
    // Fiscal year 2024-04-01 .. 2025-03-31.
    post("2024-04-01", "Opening balances", {dr(a("1010"), 100000), cr(a("3900"), 100000)});
    post("2024-06-01", "Owner investment", {dr(a("1010"), 1000000), cr(a("3000"), 1000000)});
    post("2024-09-15", "Cash sales", {dr(a("1010"), 200000), cr(a("4000"), 200000)});
    post("2024-10-01", "Stock purchase", {dr(a("5000"), 80000), cr(a("1010"), 80000)});
    post("2025-03-31", "Year-end count", {dr(a("1200"), 30000), cr(a("5100"), 30000)});
    // Fiscal year 2025-04-01 .. 2026-03-31.
    post("2025-05-10", "Invoice 1", {dr(a("1100"), 115000), cr(a("4000"), 100000), cr(a("2100"), 15000)});
    post("2025-06-01", "Client lunch", {dr(a("6270"), 10101), cr(a("1010"), 10101)});
    post("2025-06-15", "Consulting", {dr(a("1010"), 25000), cr(a("4500"), 25000)});
    post("2025-07-01", "Supplier bill", {dr(a("5000"), 40000), dr(a("2110"), 6000), cr(a("2000"), 46000)});
    post("2025-07-31", "GST/HST return", {dr(a("2100"), 15000), cr(a("2110"), 6000), cr(a("2120"), 9000)},
         "gst_hst_return");
    rent_entry = post("2025-08-01", "Rent August", {dr(a("6100"), 50000), cr(a("1010"), 50000)});
    rent_void = void_entry(rent_entry);
    post("2025-09-01", "Amortization", {dr(a("6220"), 12000), cr(a("1510"), 12000)});
    post("2025-10-01", "Owner draw", {dr(a("3200"), 70000), cr(a("1010"), 70000)});
    post("2025-11-01", "Employee advance", {dr(a("1400"), 20000), cr(a("1010"), 20000)});
    post("2025-12-01", "Bank fees and supplies", {dr(a("6150"), 1500), dr(a("6900"), 3000), cr(a("1010"), 4500)});
    post("2026-03-31", "Year-end count", {dr(a("5100"), 5000), cr(a("1200"), 5000)});
    // Fiscal year 2026-04-01 on: after every report date but one.
    post("2026-04-05", "Cash sales", {dr(a("1010"), 9900), cr(a("4000"), 9900)});
  }
};

// [number, amountCents] of each element of a list of accounts or report lines.
inline std::vector<std::pair<std::string, std::int64_t>> amounts(const Json& list, const char* key = "number") {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& item : list)
    out.emplace_back(item.at(key).get<std::string>(), item.at("amountCents").get<std::int64_t>());
  return out;
}

using Amounts = std::vector<std::pair<std::string, std::int64_t>>;

}  // namespace reports_tests

namespace reports_tests {

// Schedule lines written compactly: "8000 100000 [4000]" for a line with its accounts,
// "8089 = 100000" for a total, "8300 30000 []" for a computed line that is not a total.
inline std::vector<std::string> render(const Json& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string text = line["code"].get<std::string>();
    if (line["isTotal"].get<bool>()) {
      text += " = " + std::to_string(line["amountCents"].get<std::int64_t>());
    } else {
      text += " " + std::to_string(line["amountCents"].get<std::int64_t>()) + " [";
      bool first = true;
      for (const auto& account : line["accounts"]) {
        text += (first ? "" : " ") + account["number"].get<std::string>();
        first = false;
      }
      text += "]";
    }
    out.push_back(text);
  }
  return out;
}

using Rendered = std::vector<std::string>;

}  // namespace reports_tests
