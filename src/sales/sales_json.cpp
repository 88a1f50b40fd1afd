/*
 * Maps the sales structs to and from JSON objects, one named field at a time. A reader hands the
 * value and the struct's name to json_read::Fields, fills out through the chained calls and
 * returns what done() reports; a writer chains add calls on a Record. The overloads share no state
 * and apply no business rules, so ranges and references are left to code such as settings::save.
 * Each overload sits in its struct's namespace, where argument-dependent lookup can find it.
 */
#include "sales/sales_json.hpp"

#include "json/write.hpp"

namespace {

using json_write::Record;

}  // namespace

namespace sales::customers {

// Uses the same fifteen names as the writer below, so a customer sent out can come back in the
// same shape. A new field has to be added to both, or an edit made on a page would lose it.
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

// The number given to Record equals the count of add calls after it, here fifteen, and the same
// holds for every writer in this file. Change the two together.
Json to_json(const Customer& c) {
  return Record(15)
      .add("id", c.id)
      .add("name", c.name)
      .add("contactName", c.contact_name)
      .add("email", c.email)
      .add("phone", c.phone)
      .add("addressLine1", c.address_line1)
      .add("addressLine2", c.address_line2)
      .add("city", c.city)
      .add("province", c.province)
      .add("postalCode", c.postal_code)
      .add("defaultAccountId", c.default_account_id)
      .add("defaultTaxCodeId", c.default_tax_code_id)
      .add("termsDays", c.terms_days)
      .add("notes", c.notes)
      .add("isActive", c.is_active);
}

// A narrower shape than Customer: the address, the defaults, the terms and the notes are left out,
// and the two money figures are added. They only go out, as no reader here takes a balance from a
// page.
Json to_json(const CustomerSummary& s) {
  return Record(8)
      .add("id", s.id)
      .add("name", s.name)
      .add("contactName", s.contact_name)
      .add("email", s.email)
      .add("phone", s.phone)
      .add("isActive", s.is_active)
      .add("balanceCents", s.balance_cents)
      .add("overdueCents", s.overdue_cents);
}

}  // namespace sales::customers

namespace sales::allocations {

// Only pairs an invoice with an amount. The sign and size of the amount aren't checked here, so
// code that applies it can't rely on the reader for that.
json_read::Read<void> read_record(const Json& value, InvoiceAmount& out) {
  return json_read::Fields(value, "struct InvoiceAmount")
      .get("invoiceId", out.invoice_id)
      .get("amountCents", out.amount_cents)
      .done();
}

// Both paymentId and creditId are read and passed on as they come. Which of them has to be set, or
// whether both may be, isn't decided at this point.
json_read::Read<void> read_record(const Json& value, ApplyInput& out) {
  return json_read::Fields(value, "struct ApplyInput")
      .get("date", out.date)
      .get("paymentId", out.payment_id)
      .get("creditId", out.credit_id)
      .get("invoices", out.invoices)
      .done();
}

// statements::build copies open items into its own OpenDocument, which has no customerId or
// customerName. The two shapes are kept apart, so a field added here doesn't appear on a statement
// by itself.
Json to_json(const OpenItem& item) {
  return Record(8)
      .add("kind", item.kind)
      .add("id", item.id)
      .add("customerId", item.customer_id)
      .add("customerName", item.customer_name)
      .add("number", item.number)
      .add("date", item.date)
      .add("dueDate", item.due_date)
      .add("openCents", item.open_cents);
}

// An application that isn't effective is still written, with the flag telling it apart; nothing is
// filtered here.
Json to_json(const Application& a) {
  return Record(7)
      .add("id", a.id)
      .add("date", a.date)
      .add("kind", a.kind)
      .add("docId", a.doc_id)
      .add("label", a.label)
      .add("amountCents", a.amount_cents)
      .add("effective", a.effective);
}

}  // namespace sales::allocations

namespace sales::settings {

// Takes six of the eight fields that the writer below sends. The key hint and the test flag are
// missing because settings::get derives them from the stored key, so a page can't set them. The
// bounds, such as a nextNumber above zero, are checked in settings::save.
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

// Sends only the hint made by settings::get, never the key itself, since InvoiceSettings has no
// member that holds the key.
Json to_json(const InvoiceSettings& s) {
  return Record(8)
      .add("numberPrefix", s.number_prefix)
      .add("nextNumber", s.next_number)
      .add("footer", s.footer)
      .add("stripeKeyHint", s.stripe_key_hint)
      .add("stripeTestMode", s.stripe_test_mode)
      .add("stripeAutoLink", s.stripe_auto_link)
      .add("stripeAccountId", s.stripe_account_id)
      .add("stripeFeeAccountId", s.stripe_fee_account_id);
}

}  // namespace sales::settings

namespace sales::invoices {

// memo, isCredit and description may be left out, but null under them is a wrong type.
json_read::Read<void> read_record(const Json& value, InvoiceLineInput& out) {
  // Takes five of the ten fields that the InvoiceLine writer sends. The account's number and name,
  // the tax code's text, the amount and the tax have no place in the input, so a page can't
  // dictate them.
  return json_read::Fields(value, "struct InvoiceLineInput")
      .get("accountId", out.account_id)
      .get_or_default("description", out.description)
      .get("quantity", out.quantity)
      .get("unitPriceCents", out.unit_price_cents)
      .get("taxCodeId", out.tax_code_id)
      .done();
}

// The number, the status and every total are absent from this record, so they can't be set through
// it. The lines are read with get, so the leave given to memo and isCredit doesn't extend to them.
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

// Invoices and credit notes share this shape and are told apart by isCredit. The figures go out
// just as the struct holds them: no sign is turned here for a credit note.
Json to_json(const Invoice& i) {
  return Record(17)
      .add("id", i.id)
      .add("customerId", i.customer_id)
      .add("customerName", i.customer_name)
      .add("customerEmail", i.customer_email)
      .add("isCredit", i.is_credit)
      .add("invoiceNumber", i.invoice_number)
      .add("invoiceDate", i.invoice_date)
      .add("dueDate", i.due_date)
      .add("memo", i.memo)
      .add("status", i.status)
      .add("subtotalCents", i.subtotal_cents)
      .add("taxCents", i.tax_cents)
      .add("totalCents", i.total_cents)
      .add("paidCents", i.paid_cents)
      .add("balanceCents", i.balance_cents)
      .add("journalEntryId", i.journal_entry_id)
      .add("stripeLinkUrl", i.stripe_link_url);
}

// The ids go out beside the readable account and tax code fields, so one record can serve both for
// display and for filling an InvoiceLineInput again.
Json to_json(const InvoiceLine& l) {
  return Record(10)
      .add("accountId", l.account_id)
      .add("accountNumber", l.account_number)
      .add("accountName", l.account_name)
      .add("description", l.description)
      .add("quantity", l.quantity)
      .add("unitPriceCents", l.unit_price_cents)
      .add("amountCents", l.amount_cents)
      .add("taxCodeId", l.tax_code_id)
      .add("taxCode", l.tax_code)
      .add("taxCents", l.tax_cents);
}

// A voided payment is written too, with its amount unchanged, so whoever adds up these amounts has
// to look at the flag.
Json to_json(const InvoicePayment& p) {
  return Record(6)
      .add("paymentId", p.payment_id)
      .add("date", p.date)
      .add("reference", p.reference)
      .add("amountCents", p.amount_cents)
      .add("fromStripe", p.from_stripe)
      .add("voided", p.voided);
}

// The invoice is nested under its own key instead of being merged with the lists, which keeps its
// seventeen fields apart from the lines, payments and applications.
Json to_json(const InvoiceDetail& d) {
  return Record(4)
      .add("invoice", to_json(d.invoice))
      .add("lines", json_write::list(d.lines))
      .add("payments", json_write::list(d.payments))
      .add("applications", json_write::list(d.applications));
}

}  // namespace sales::invoices
