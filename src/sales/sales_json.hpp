/*
 * Declares the overloads that turn the sales structs into JSON and back, grouped by the namespace
 * that owns each struct. Values from a page enter through read_record, which fills out and reports
 * success or failure in its result; values for a page leave through to_json.
 */
#pragma once
// The sales records as the pages send and receive them.
#include "json/read.hpp"
#include "json.hpp"
#include "sales/allocations.hpp"
#include "sales/customers.hpp"
#include "sales/invoices.hpp"
#include "sales/settings.hpp"

namespace sales::customers {
// Customer is the one struct here that goes both ways. All the others are either input or output,
// which keeps computed figures out of what a page may send.
json_read::Read<void> read_record(const Json& value, Customer& out);
Json to_json(const Customer& customer);
Json to_json(const CustomerSummary& summary);
}  // namespace sales::customers

namespace sales::allocations {
json_read::Read<void> read_record(const Json& value, InvoiceAmount& out);
json_read::Read<void> read_record(const Json& value, ApplyInput& out);
Json to_json(const OpenItem& item);
Json to_json(const Application& application);
}  // namespace sales::allocations

namespace sales::settings {
json_read::Read<void> read_record(const Json& value, InvoiceSettingsInput& out);
Json to_json(const InvoiceSettings& settings);
}  // namespace sales::settings

namespace sales::invoices {
json_read::Read<void> read_record(const Json& value, InvoiceLineInput& out);
json_read::Read<void> read_record(const Json& value, InvoiceInput& out);
Json to_json(const Invoice& invoice);
Json to_json(const InvoiceLine& line);
Json to_json(const InvoicePayment& payment);
Json to_json(const InvoiceDetail& detail);
}  // namespace sales::invoices
