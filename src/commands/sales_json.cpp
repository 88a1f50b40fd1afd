#include "commands/sales_json.hpp"

namespace {

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

namespace sales::customers {

json_read::Read<void> read_record(const Json& value, Customer& out) {
  return json_read::Fields(value, "struct Customer")
      .get("id", out.id)
      .get("name", out.name)
      .get("contactName", out.contact_name)
      .get("email", out.email)
      .get("phone", out.phone)
      .get("addressLine1", out.address_line1)
      .get("addressLine2", out.address_line2)
      .get("city", out.city)
      .get("province", out.province)
      .get("postalCode", out.postal_code)
      .get("defaultAccountId", out.default_account_id)
      .get("defaultTaxCodeId", out.default_tax_code_id)
      .get("termsDays", out.terms_days)
      .get("notes", out.notes)
      .get("isActive", out.is_active)
      .done();
}

Json to_json(const Customer& c) {
  return {{"id", optional_json(c.id)},
          {"name", c.name},
          {"contactName", optional_json(c.contact_name)},
          {"email", optional_json(c.email)},
          {"phone", optional_json(c.phone)},
          {"addressLine1", optional_json(c.address_line1)},
          {"addressLine2", optional_json(c.address_line2)},
          {"city", optional_json(c.city)},
          {"province", optional_json(c.province)},
          {"postalCode", optional_json(c.postal_code)},
          {"defaultAccountId", optional_json(c.default_account_id)},
          {"defaultTaxCodeId", optional_json(c.default_tax_code_id)},
          {"termsDays", c.terms_days},
          {"notes", optional_json(c.notes)},
          {"isActive", c.is_active}};
}

Json to_json(const CustomerSummary& s) {
  return {{"id", s.id},
          {"name", s.name},
          {"contactName", optional_json(s.contact_name)},
          {"email", optional_json(s.email)},
          {"phone", optional_json(s.phone)},
          {"isActive", s.is_active},
          {"balanceCents", s.balance_cents},
          {"overdueCents", s.overdue_cents}};
}

}  // namespace sales::customers

namespace sales::allocations {

json_read::Read<void> read_record(const Json& value, InvoiceAmount& out) {
  return json_read::Fields(value, "struct InvoiceAmount")
      .get("invoiceId", out.invoice_id)
      .get("amountCents", out.amount_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, ApplyInput& out) {
  return json_read::Fields(value, "struct ApplyInput")
      .get("date", out.date)
      .get("paymentId", out.payment_id)
      .get("creditId", out.credit_id)
      .get("invoices", out.invoices)
      .done();
}

Json to_json(const OpenItem& item) {
  return {{"kind", item.kind},
          {"id", item.id},
          {"customerId", item.customer_id},
          {"customerName", item.customer_name},
          {"number", optional_json(item.number)},
          {"date", item.date},
          {"dueDate", item.due_date},
          {"openCents", item.open_cents}};
}

Json to_json(const Application& a) {
  return {{"id", a.id},       {"date", a.date},
          {"kind", a.kind},   {"docId", a.doc_id},
          {"label", a.label}, {"amountCents", a.amount_cents},
          {"effective", a.effective}};
}

}  // namespace sales::allocations

namespace sales::settings {

json_read::Read<void> read_record(const Json& value, InvoiceSettingsInput& out) {
  return json_read::Fields(value, "struct InvoiceSettingsInput")
      .get("numberPrefix", out.number_prefix)
      .get("nextNumber", out.next_number)
      .get("footer", out.footer)
      .get("stripeAutoLink", out.stripe_auto_link)
      .get("stripeAccountId", out.stripe_account_id)
      .get("stripeFeeAccountId", out.stripe_fee_account_id)
      .done();
}

Json to_json(const InvoiceSettings& s) {
  return {{"numberPrefix", s.number_prefix},
          {"nextNumber", s.next_number},
          {"footer", s.footer},
          {"stripeKeyHint", optional_json(s.stripe_key_hint)},
          {"stripeTestMode", s.stripe_test_mode},
          {"stripeAutoLink", s.stripe_auto_link},
          {"stripeAccountId", optional_json(s.stripe_account_id)},
          {"stripeFeeAccountId", optional_json(s.stripe_fee_account_id)}};
}

}  // namespace sales::settings

namespace sales::invoices {

// memo, isCredit and description may be left out, but null under them is a wrong type.
json_read::Read<void> read_record(const Json& value, InvoiceLineInput& out) {
  return json_read::Fields(value, "struct InvoiceLineInput")
      .get("accountId", out.account_id)
      .get_or_default("description", out.description)
      .get("quantity", out.quantity)
      .get("unitPriceCents", out.unit_price_cents)
      .get("taxCodeId", out.tax_code_id)
      .done();
}

json_read::Read<void> read_record(const Json& value, InvoiceInput& out) {
  return json_read::Fields(value, "struct InvoiceInput")
      .get("id", out.id)
      .get("customerId", out.customer_id)
      .get("invoiceDate", out.invoice_date)
      .get("dueDate", out.due_date)
      .get_or_default("memo", out.memo)
      .get_or_default("isCredit", out.is_credit)
      .get("lines", out.lines)
      .done();
}

Json to_json(const Invoice& i) {
  return {{"id", i.id},
          {"customerId", i.customer_id},
          {"customerName", i.customer_name},
          {"customerEmail", optional_json(i.customer_email)},
          {"isCredit", i.is_credit},
          {"invoiceNumber", optional_json(i.invoice_number)},
          {"invoiceDate", i.invoice_date},
          {"dueDate", i.due_date},
          {"memo", i.memo},
          {"status", i.status},
          {"subtotalCents", i.subtotal_cents},
          {"taxCents", i.tax_cents},
          {"totalCents", i.total_cents},
          {"paidCents", i.paid_cents},
          {"balanceCents", i.balance_cents},
          {"journalEntryId", optional_json(i.journal_entry_id)},
          {"stripeLinkUrl", optional_json(i.stripe_link_url)}};
}

Json to_json(const InvoiceLine& l) {
  return {{"accountId", optional_json(l.account_id)},
          {"accountNumber", optional_json(l.account_number)},
          {"accountName", optional_json(l.account_name)},
          {"description", l.description},
          {"quantity", l.quantity},
          {"unitPriceCents", l.unit_price_cents},
          {"amountCents", l.amount_cents},
          {"taxCodeId", optional_json(l.tax_code_id)},
          {"taxCode", optional_json(l.tax_code)},
          {"taxCents", l.tax_cents}};
}

Json to_json(const InvoicePayment& p) {
  return {{"paymentId", p.payment_id}, {"date", p.date},
          {"reference", p.reference},  {"amountCents", p.amount_cents},
          {"fromStripe", p.from_stripe}, {"voided", p.voided}};
}

Json to_json(const InvoiceDetail& d) {
  return {{"invoice", to_json(d.invoice)},
          {"lines", json_list(d.lines)},
          {"payments", json_list(d.payments)},
          {"applications", json_list(d.applications)}};
}

}  // namespace sales::invoices
