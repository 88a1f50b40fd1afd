#pragma once
// Commands of sales and receivables: customers, open items, invoice settings, invoices and
// credit notes, applications.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> save_customer(Context&, const Args&);
Result<Json> get_customer(Context&, const Args&);
Result<Json> list_customers(Context&, const Args&);
Result<Json> customer_open_items(Context&, const Args&);

Result<Json> invoice_settings(Context&, const Args&);
Result<Json> save_invoice_settings(Context&, const Args&);

Result<Json> save_invoice(Context&, const Args&);
Result<Json> get_invoice(Context&, const Args&);
Result<Json> list_invoices(Context&, const Args&);
Result<Json> void_invoice(Context&, const Args&);
Result<Json> delete_invoice(Context&, const Args&);

Result<Json> apply_customer_credit(Context&, const Args&);
Result<Json> remove_ar_allocation(Context&, const Args&);

}  // namespace commands
