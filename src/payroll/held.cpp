// Held pay: what is owed to each employee from pay held back on posted runs, less what has been
// given back on later runs or by payment, matched oldest hold first.
#include <algorithm>

#include "money.hpp"
#include "payroll/runs.hpp"

namespace payroll::held {
namespace {

struct Event {
  std::string date;
  std::string kind;  // held, returned or paid
  std::int64_t amount_cents = 0;
  std::string note;
  std::optional<std::string> until;
};

Result<std::vector<Event>> events(db::Connection& conn, std::int64_t employee_id, std::optional<std::int64_t> excluding) {
  std::vector<Event> out;
  BEX_ASSIGN(auto stubs, conn.query("SELECT r.pay_date, s.held_cents, s.held_returned_cents, s.held_note, s.held_until "
                                    "FROM pay_stubs s JOIN effective_pay_runs r ON r.id = s.pay_run_id "
                                    "WHERE s.employee_id = ?1 AND (?2 IS NULL OR r.id <> ?2) "
                                    "AND (s.held_cents > 0 OR s.held_returned_cents > 0) ORDER BY r.pay_date, r.id",
                                    employee_id, excluding));
  BEX_TRY(stubs.each([&](db::Statement& row) {
    // A stub's give-back comes before its own hold, so it is matched against earlier holds.
    if (row.int64(2) > 0) out.push_back({row.text(0), "returned", row.int64(2), "", std::nullopt});
    if (row.int64(1) > 0) out.push_back({row.text(0), "held", row.int64(1), row.text(3), row.optional_text(4)});
  }));
  BEX_ASSIGN(auto paid, conn.query("SELECT paid_date, amount_cents, memo FROM held_pay_payments "
                                   "WHERE employee_id = ?1 AND voided_at IS NULL ORDER BY id",
                                   employee_id));
  BEX_TRY(paid.each([&](db::Statement& row) { out.push_back({row.text(0), "paid", row.int64(1), row.text(2), std::nullopt}); }));
  std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.date < b.date; });
  return out;
}

struct Matched {
  std::vector<runs::OutstandingHold> holds;
  std::int64_t balance = 0;
};

Result<Matched> outstanding_from(const std::vector<Event>& events) {
  Matched out;
  money::Sum balance;
  for (const auto& event : events) {
    if (event.kind == "held") {
      out.holds.push_back({event.date, event.note, event.until, event.amount_cents, event.amount_cents});
      balance += event.amount_cents;
      continue;
    }
    balance -= event.amount_cents;
    std::int64_t left = event.amount_cents;
    for (auto& hold : out.holds) {
      if (left == 0) break;
      std::int64_t taken = std::min(hold.remaining_cents, left);
      hold.remaining_cents -= taken;
      left -= taken;
    }
  }
  std::erase_if(out.holds, [](const runs::OutstandingHold& h) { return h.remaining_cents <= 0; });
  BEX_ASSIGN(out.balance, balance.value());
  return out;
}

}  // namespace

Result<std::int64_t> balance(db::Connection& conn, std::int64_t employee_id, std::optional<std::int64_t> excluding_run) {
  BEX_ASSIGN(auto list, events(conn, employee_id, excluding_run));
  BEX_ASSIGN(auto matched, outstanding_from(list));
  return matched.balance;
}

Result<std::vector<runs::OutstandingHold>> outstanding(db::Connection& conn, std::int64_t employee_id,
                                                       std::optional<std::int64_t> excluding_run) {
  BEX_ASSIGN(auto list, events(conn, employee_id, excluding_run));
  BEX_ASSIGN(auto matched, outstanding_from(list));
  return std::move(matched.holds);
}

}  // namespace payroll::held
