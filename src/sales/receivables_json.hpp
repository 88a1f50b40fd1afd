#pragma once
// The receivables records as the pages send and receive them.
#include "json/read.hpp"
#include "json.hpp"
#include "sales/aging.hpp"
#include "sales/opening.hpp"
#include "sales/payments.hpp"
#include "sales/statements.hpp"

namespace sales::payments {
json_read::Read<void> read_record(const Json& value, PaymentInput& out);
json_read::Read<void> read_record(const Json& value, RefundInput& out);
Json to_json(const Payment& payment);
Json to_json(const PaymentDetail& detail);
}  // namespace sales::payments

namespace sales::aging {
Json to_json(const AgingReport& report);
}  // namespace sales::aging

namespace sales::statements {
Json to_json(const Statement& statement);
}  // namespace sales::statements

namespace sales::invoices {
json_read::Read<void> read_record(const Json& value, OpeningBalance& out);
}  // namespace sales::invoices
