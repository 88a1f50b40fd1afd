/*
 * Extends the pay-run test books with ways to write runs straight into the tables and to capture
 * what is stored. stored_run skips the payroll calculation and the posting step, so its figures
 * needn't agree with each other or with any rate table, and no journal entry exists for it.
 * Employees have to be added first, as each stub refers to one by id. written returns a text that
 * a test takes before and after a refused change and compares.
 */
#pragma once
// Books for the payroll-records tests: employees, and pay runs stored with figures chosen by
// hand, so each expected sum can be worked out on paper.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_books.hpp"

namespace records_books {

using testing_support::failure;

// One stub as stored; unnamed amounts are 0.
struct Stub {
  std::int64_t employee_id = 0;
  std::int64_t gross = 0;
  std::int64_t cpp = 0;
  std::int64_t cpp2 = 0;
  std::int64_t ei = 0;
  std::int64_t federal = 0;
  std::int64_t provincial = 0;
  std::int64_t extra = 0;
  std::int64_t employer_cpp = 0;
  std::int64_t employer_cpp2 = 0;
  std::int64_t employer_ei = 0;
  std::int64_t vacation_accrued = 0;
  std::int64_t vacation_payout = 0;
  // An entry of nullopt stores a line whose hours are NULL, which is different from 0 hours.
  std::vector<std::optional<std::int64_t>> hours = {};  // one earnings line per entry
};

// Voided is not a stored status: such a run is written with status 'posted' and a voided_at time,
// while the other two states leave voided_at NULL.
enum class RunState { posted, draft, voided };

struct Books : run_books::Books {
  // A run stored as it stands after posting (or as a draft, or voided), without an entry.
  std::int64_t stored_run(const std::string& pay_date, const std::vector<Stub>& stubs,
                          const std::string& period_end = "", RunState state = RunState::posted,
                          const std::string& frequency = "biweekly") {
    // Without a period end the pay date is used. The start is bound to the same value, so a stored
    // run covers a single day.
    std::string end = period_end.empty() ? pay_date : period_end;
    auto inserted = conn.execute(
        "INSERT INTO pay_runs (pay_frequency, period_start, period_end, pay_date, status, voided_at) "
        "VALUES (?1, ?2, ?2, ?3, ?4, ?5)",
        frequency, end, pay_date, state == RunState::draft ? "draft" : "posted",
        state == RunState::voided ? std::optional<std::string>("2026-12-01 00:00:00") : std::nullopt);
    EXPECT_TRUE(inserted) << failure(inserted);
    // The id must be read before the stubs go in, because every insert replaces the last row id.
    // The same holds for stub_id and its lines.
    std::int64_t run_id = conn.last_insert_rowid();
    for (const auto& s : stubs) {
      auto stub = conn.execute(
          "INSERT INTO pay_stubs (pay_run_id, employee_id, gross_cents, cpp_cents, cpp2_cents, ei_cents, "
          "federal_tax_cents, provincial_tax_cents, extra_tax_cents, employer_cpp_cents, employer_cpp2_cents, "
          "employer_ei_cents, vacation_accrued_cents, vacation_payout_cents) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
          run_id, s.employee_id, s.gross, s.cpp, s.cpp2, s.ei, s.federal, s.provincial, s.extra, s.employer_cpp,
          s.employer_cpp2, s.employer_ei, s.vacation_accrued, s.vacation_payout);
      EXPECT_TRUE(stub) << failure(stub);
      std::int64_t stub_id = conn.last_insert_rowid();
      for (const auto& h : s.hours) {
        // The lines exist for their hours. Their amount is 0, so the stub's gross is not the sum
        // of its lines.
        auto line = conn.execute(
            "INSERT INTO pay_stub_lines (pay_stub_id, kind, hours, amount_cents) VALUES (?1, 'regular', ?2, 0)",
            stub_id, h);
        EXPECT_TRUE(line) << failure(line);
      }
    }
    return run_id;
  }
  std::int64_t person(const std::string& first, const std::string& last) { return add(run_books::hourly(first, last)); }
  // What the tables hold that a refusal must leave alone.
  std::string written() {
    // The journal tables are only counted, while the others are listed by content, so a changed
    // amount shows even when the number of rows stays the same. group_concat gives NULL for an
    // empty table, and joining NULL with || would make the whole text NULL, hence the COALESCE
    // around each list. A missing serial number becomes '-' for the same reason: otherwise that
    // row would drop out of the list.
    auto stmt = conn.query(
        "SELECT (SELECT count(*) FROM journal_entries) || '/' || (SELECT count(*) FROM journal_lines) || '/' || "
        "(SELECT COALESCE(group_concat(month || paid_date || amount_cents, ','), '') FROM payroll_remittances) || "
        "'/' || (SELECT COALESCE(group_concat(employee_id || ':' || year || ':' || through_date || ':' || "
        "gross_cents || ':' || cpp_cents || ':' || ei_cents, ','), '') FROM payroll_openings) || '/' || "
        "(SELECT COALESCE(group_concat(employee_id || ':' || owed_cents, ','), '') FROM payroll_opening_vacation) "
        "|| '/' || (SELECT COALESCE(group_concat(id || reason_code || contact_name || COALESCE(serial_number, '-'), "
        "','), '') FROM roes)");
    EXPECT_TRUE(stmt);
    if (!stmt || !*stmt->step()) return "?";
    return stmt->text(0);
  }
};

}  // namespace records_books
