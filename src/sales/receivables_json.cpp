/*
 * Translates between JSON and the structs for payments, refunds, aging, customer statements and
 * opening balances. The readers fill a struct through one chain of named fields that ends in
 * done(), which gives the result; they deal with the shape of the input, while rules on dates,
 * accounts and amounts are left to the functions that record it. The writers copy values already
 * worked out, with amounts in whole cents, and pass possibly missing values through
 * json_write::optional. The key names are what the other side relies on, so renaming a struct
 * field must leave its key alone.
 */
#include "sales/receivables_json.hpp"
#include "json/write.hpp"

#include "sales/sales_json.hpp"

namespace {

// Used by both the aging report and the statement, so that the two send the same labels in the
// same order beside their bucket amounts.
Json labels() {
  Json out = Json::array();
  for (auto label : sales::aging::bucket_labels) out.push_back(std::string(label));
  return out;
}

}  // namespace

namespace sales::payments {

// amountCents may be empty, and create_in then takes the sum of the allocations. Only reference
// and memo fall back to a default.
json_read::Read<void> read_record(const Json& value, PaymentInput& out) {
  return json_read::Fields(value, "struct PaymentInput")
      .get("customerId", out.customer_id)
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get_or_default("reference", out.reference)
      .get_or_default("memo", out.memo)
      .get("allocations", out.allocations)
      .done();
}

// Reads creditId and paymentId independently; that exactly one is given is checked later, in
// create_refund.
json_read::Read<void> read_record(const Json& value, RefundInput& out) {
  return json_read::Fields(value, "struct RefundInput")
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get("creditId", out.credit_id)
      .get("paymentId", out.payment_id)
      .get_or_default("reference", out.reference)
      .get_or_default("memo", out.memo)
      .done();
}

// For a payment read by payment_from_row, unappliedCents is already 0 when the status is voided.
Json to_json(const Payment& p) {
  return Json{{"id", p.id},
              {"customerId", p.customer_id},
              {"customerName", p.customer_name},
              {"date", p.date},
              {"accountId", p.account_id},
              {"accountName", p.account_name},
              {"reference", p.reference},
              {"memo", p.memo},
              {"amountCents", p.amount_cents},
              {"feeCents", p.fee_cents},
              {"isRefund", p.is_refund},
              {"unappliedCents", p.unapplied_cents},
              {"fromStripe", p.from_stripe},
              {"status", p.status},
              {"journalEntryId", p.journal_entry_id}};
}

Json to_json(const PaidInvoice& invoice) {
  return Json{{"invoiceId", invoice.invoice_id},
              {"invoiceNumber", json_write::optional(invoice.invoice_number)},
              {"invoiceDate", invoice.invoice_date},
              {"amountCents", invoice.amount_cents}};
}

// An amount paid on an invoice can be found in both lists, so they are not to be added together.
Json to_json(const PaymentDetail& detail) {
  return Json{{"payment", to_json(detail.payment)},
              {"invoices", json_write::list(detail.invoices)},
              {"applications", json_write::list(detail.applications)}};
}

}  // namespace sales::payments

namespace sales::aging {

Json to_json(const AgingItem& item) {
  return Json{{"kind", item.kind},
              {"id", item.id},
              {"number", json_write::optional(item.number)},
              {"date", item.date},
              {"dueDate", item.due_date},
              {"daysOverdue", item.days_overdue},
              {"bucket", item.bucket},
              {"balanceCents", item.balance_cents}};
}

Json to_json(const AgingCustomer& customer) {
  return Json{{"customerId", customer.customer_id},
              {"customerName", customer.customer_name},
              {"buckets", customer.buckets},
              {"totalCents", customer.total_cents},
              {"items", json_write::list(customer.items)}};
}

// The total of the items and the ledger's balance are sent side by side and not compared here, so
// a difference between them reaches the reader.
Json to_json(const AgingReport& report) {
  return Json{{"asOf", report.as_of},
              {"bucketLabels", labels()},
              {"customers", json_write::list(report.customers)},
              {"buckets", report.buckets},
              {"totalCents", report.total_cents},
              {"ledgerBalanceCents", report.ledger_balance_cents}};
}

}  // namespace sales::aging

namespace sales::statements {

// Charge and credit are separate keys, and a line may lack a number or a due date.
Json to_json(const StatementLine& line) {
  return Json{{"date", line.date},
              {"kind", line.kind},
              {"id", line.id},
              {"number", json_write::optional(line.number)},
              {"dueDate", json_write::optional(line.due_date)},
              {"chargeCents", line.charge_cents},
              {"creditCents", line.credit_cents},
              {"balanceCents", line.balance_cents}};
}

// Unlike a statement line, an open document has a due date in each case; only its number can be
// missing.
Json to_json(const OpenDocument& open) {
  return Json{{"kind", open.kind},
              {"id", open.id},
              {"number", json_write::optional(open.number)},
              {"date", open.date},
              {"dueDate", open.due_date},
              {"openCents", open.open_cents}};
}

// The labels are sent along with the buckets, so a statement can be shown without an aging report.
Json to_json(const Statement& s) {
  return Json{{"customer", to_json(s.customer)},
              {"from", s.from},
              {"to", s.to},
              {"openingBalanceCents", s.opening_balance_cents},
              {"lines", json_write::list(s.lines)},
              {"closingBalanceCents", s.closing_balance_cents},
              {"bucketLabels", labels()},
              {"buckets", s.buckets},
              {"open", json_write::list(s.open)}};
}

}  // namespace sales::statements

namespace sales::invoices {

// Without an invoiceNumber, create_row makes one from the new invoice's id. It also checks the
// dates and the amount, where the row number is known for the message.
json_read::Read<void> read_record(const Json& value, OpeningBalance& out) {
  return json_read::Fields(value, "struct OpeningBalance")
      .get("customerId", out.customer_id)
      .get("invoiceNumber", out.invoice_number)
      .get("invoiceDate", out.invoice_date)
      .get("dueDate", out.due_date)
      .get("amountCents", out.amount_cents)
      .done();
}

}  // namespace sales::invoices
