#pragma once
// One customer's account over a period: the balance brought forward, every document of the
// period with the balance after it, and what is still open at the end with its aging.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "sales/aging.hpp"
#include "sales/customers.hpp"

namespace sales::statements {

struct Document {
  std::string date;
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::optional<std::string> due_date;
  std::int64_t signed_cents = 0;  // adds to what the customer owes when positive
};

struct StatementLine {
  std::string date;
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::optional<std::string> due_date;
  std::int64_t charge_cents = 0;
  std::int64_t credit_cents = 0;
  std::int64_t balance_cents = 0;
};

struct OpenDocument {
  std::string kind;
  std::int64_t id = 0;
  std::optional<std::string> number;
  std::string date;
  std::string due_date;
  std::int64_t open_cents = 0;
};

struct Statement {
  customers::Customer customer;
  std::string from;
  std::string to;
  std::int64_t opening_balance_cents = 0;
  std::vector<StatementLine> lines;
  std::int64_t closing_balance_cents = 0;
  aging::Buckets buckets{};
  std::vector<OpenDocument> open;
};

// The customer's counted documents dated on or before `last` (and on or after `first`), on
// one day invoices and credit notes before payments and refunds.
Result<std::vector<Document>> documents(db::Connection& conn, std::int64_t customer_id,
                                        std::optional<std::string_view> first, std::string_view last);

Result<Statement> build(db::Connection& conn, std::int64_t customer_id, std::string_view from, std::string_view to);

}  // namespace sales::statements
