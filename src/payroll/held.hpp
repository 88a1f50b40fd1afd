#pragma once
// Held pay: part of an employee's net pay kept back on posted runs and owed until given back,
// on a later run or by a payment of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "error.hpp"
#include "payroll/runs.hpp"

namespace payroll::held {

struct HeldEvent {
  std::string date;
  std::string kind;  // held, returned or paid
  std::int64_t amount_cents = 0;
  std::string note;
  std::optional<std::string> until;
  std::optional<std::int64_t> pay_run_id;
  std::optional<std::int64_t> payment_id;
  bool voided = false;
};

struct HeldAccount {
  std::int64_t employee_id = 0;
  std::string employee_name;
  std::int64_t balance_cents = 0;
  std::vector<runs::OutstandingHold> outstanding;
  std::vector<HeldEvent> history;  // newest first
};

struct Matched {
  std::vector<runs::OutstandingHold> holds;
  std::int64_t balance = 0;
};

// In date order (stable): run events before payments, and on one stub the give-back first.
Result<std::vector<HeldEvent>> events(db::Connection& conn, std::int64_t employee_id,
                                      std::optional<std::int64_t> excluding_run, bool include_voided);
// Give-backs matched against holds oldest first; voided events passed over.
Result<Matched> outstanding_from(const std::vector<HeldEvent>& events);
Result<std::int64_t> balance(db::Connection& conn, std::int64_t employee_id, std::optional<std::int64_t> excluding_run);
Result<std::vector<runs::OutstandingHold>> outstanding(db::Connection& conn, std::int64_t employee_id,
                                                       std::optional<std::int64_t> excluding_run);
Result<std::vector<HeldAccount>> accounts(db::Connection& conn);

// As the draft operations: X opens its own transaction around X_in.
Status set_stub_in(db::Connection& conn, std::int64_t stub_id, std::int64_t held_cents, const std::string& note,
                   const std::optional<std::string>& until, std::int64_t returned_cents);
Status set_stub(db::Connection& conn, std::int64_t stub_id, std::int64_t held_cents, const std::string& note,
                const std::optional<std::string>& until, std::int64_t returned_cents);
Result<std::int64_t> pay_in(db::Connection& conn, std::int64_t employee_id, const std::string& paid_date,
                            std::int64_t amount_cents, const std::string& memo);
Result<std::int64_t> pay(db::Connection& conn, std::int64_t employee_id, const std::string& paid_date,
                         std::int64_t amount_cents, const std::string& memo);
Status void_payment_in(db::Connection& conn, std::int64_t payment_id);
Status void_payment(db::Connection& conn, std::int64_t payment_id);

}  // namespace payroll::held
