#pragma once
// Commands of receivables: customer payments and refunds, the aging, statements and opening
// receivables.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> create_customer_payment(Context&, const Args&);
Result<Json> get_customer_payment(Context&, const Args&);
Result<Json> list_customer_payments(Context&, const Args&);
Result<Json> void_customer_payment(Context&, const Args&);
Result<Json> create_customer_refund(Context&, const Args&);

Result<Json> receivables_aging(Context&, const Args&);
Result<Json> customer_statement(Context&, const Args&);
Result<Json> create_opening_receivables(Context&, const Args&);

}  // namespace commands
