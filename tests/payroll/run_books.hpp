/*
 * Provides a ready-made hourly employee and a company file with short helpers around the payroll
 * calls. A test adds employees first, then makes a run, since a run takes its employees when it is
 * created, and then reads the result back. A helper whose call fails records a test failure and
 * returns zero or an empty value, so the test goes on and later checks may fail as well.
 */
#pragma once
// A company file with employees, for the pay-run tests.
#include <gtest/gtest.h>

#include <string>

#include "modules/modules.hpp"
#include "payroll/employees.hpp"
#include "payroll/held.hpp"
#include "payroll/runs.hpp"
#include "support/company_file.hpp"

namespace run_books {

using testing_support::failure;

// Hourly in Nova Scotia, 80 hours a period at $18.50, vacation pay on every cheque.
inline payroll::Employee hourly(std::string first, std::string last) {
  payroll::Employee e;
  e.first_name = std::move(first);
  e.last_name = std::move(last);
  e.hire_date = "2025-01-06";
  e.province = "NS";
  e.pay_frequency = "biweekly";
  e.pay_type = "hourly";
  e.pay_rate_cents = 1850;
  // Hours are kept in hundredths, so a period's pay is 8000 × 1850 / 100 = 148000 cents.
  e.default_hours = 8000;
  e.vacation_pay_mode = "each_pay";
  return e;
}

struct Books : testing_support::CompanyFile {
  std::int64_t add(const payroll::Employee& e) {
    auto id = payroll::employees::save(conn, e);
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
  // Makes a draft run. The default dates are the two weeks from 1 to 14 March 2026, paid on the
  // 20th; tests rely on these for hire dates, termination dates and the remittance month.
  std::int64_t run(std::string start = "2026-03-01", std::string end = "2026-03-14", std::string pay = "2026-03-20",
                   std::string frequency = "biweekly") {
    auto id = payroll::runs::create(conn, {frequency, start, end, pay});
    EXPECT_TRUE(id) << failure(id);
    return id ? *id : 0;
  }
  payroll::runs::PayRunDetail detail(std::int64_t run_id) {
    auto got = payroll::runs::get(conn, run_id);
    EXPECT_TRUE(got) << failure(got);
    return got ? *got : payroll::runs::PayRunDetail{};
  }
  // Every stored figure and line of the run, to show that a refusal changed nothing.
  std::string snapshot(std::int64_t run_id) {
    std::string out;
    // The column list comes from payroll::runs, so the snapshot follows the figures that code
    // itself works with. The requested extra tax and the earnings lines are added by hand.
    auto stmt = conn.query("SELECT s.id, " + payroll::runs::prefixed_columns("s.") +
                               ", s.extra_tax_requested_cents, (SELECT group_concat(kind || ':' || amount_cents || ':' "
                               "|| description, '|') FROM pay_stub_lines WHERE pay_stub_id = s.id) "
                               "FROM pay_stubs s WHERE s.pay_run_id = ?1 ORDER BY s.id",
                           run_id);
    EXPECT_TRUE(stmt);
    (void)stmt->each([&](db::Statement& row) {
      // A null is written out as a word so that it differs from an empty text, and a change
      // between the two shows up.
      for (int i = 0; i < row.column_count(); ++i) out += (row.is_null(i) ? "null" : row.text(i)) + ",";
      out += "\n";
    });
    auto head = conn.query("SELECT status, journal_entry_id, voided_at FROM pay_runs WHERE id = ?1", run_id);
    // The time of voiding is reduced to a mark, so just whether the run is voided counts.
    if (head && *head->step())
      out += head->text(0) + (head->is_null(1) ? "" : head->text(1)) + (head->is_null(2) ? "" : "v");
    return out;
  }
};

}  // namespace run_books
