/*
 * Maps payables records to and from JSON by explicit key lists, camelCase on the JSON side and
 * snake_case in the structs. A read_record overload fills the caller's struct through a
 * json_read::Fields chain and returns what done() gives; a to_json overload builds an object, and
 * nested records and lists go through their own overloads. The overloads sit in the namespaces of
 * their records so that argument-dependent lookup can find them. Readers deal with shape and leave
 * business rules to the functions that take the structs.
 */
#include "payables/payables_json.hpp"
#include "json/write.hpp"

namespace {}  // namespace

namespace payables::vendors {

// The 17 keys are the same ones to_json writes below, so a vendor that was read out can be sent
// back with changes. A new field needs both lists, as well as the column lists in vendors.cpp.
json_read::Read<void> read_record(const Json& value, Vendor& out) {
  return json_read::Fields(value, "struct Vendor")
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
      .get("accountNumber", out.account_number)
      .get("taxNumber", out.tax_number)
      .get("defaultAccountId", out.default_account_id)
      .get("defaultTaxCodeId", out.default_tax_code_id)
      .get("termsDays", out.terms_days)
      .get("notes", out.notes)
      .get("isActive", out.is_active)
      .done();
}

// Fields that may be empty go through json_write::optional; name, termsDays and isActive are
// written as they stand. The id is optional because a Vendor not yet saved has none, whereas a
// VendorSummary has a plain one.
Json to_json(const Vendor& v) {
  return {{"id", json_write::optional(v.id)},
          {"name", v.name},
          {"contactName", json_write::optional(v.contact_name)},
          {"email", json_write::optional(v.email)},
          {"phone", json_write::optional(v.phone)},
          {"addressLine1", json_write::optional(v.address_line1)},
          {"addressLine2", json_write::optional(v.address_line2)},
          {"city", json_write::optional(v.city)},
          {"province", json_write::optional(v.province)},
          {"postalCode", json_write::optional(v.postal_code)},
          {"accountNumber", json_write::optional(v.account_number)},
          {"taxNumber", json_write::optional(v.tax_number)},
          {"defaultAccountId", json_write::optional(v.default_account_id)},
          {"defaultTaxCodeId", json_write::optional(v.default_tax_code_id)},
          {"termsDays", v.terms_days},
          {"notes", json_write::optional(v.notes)},
          {"isActive", v.is_active}};
}

Json to_json(const VendorSummary& s) {
  return {{"id", s.id},
          {"name", s.name},
          {"contactName", json_write::optional(s.contact_name)},
          {"phone", json_write::optional(s.phone)},
          {"email", json_write::optional(s.email)},
          {"isActive", s.is_active},
          {"balanceCents", s.balance_cents},
          {"overdueCents", s.overdue_cents}};
}

}  // namespace payables::vendors

namespace payables::bills {

// Takes ids, not names: the accountNumber, accountName, taxCode and itemName that to_json writes
// for a BillLine have no place here. description is the one key read with get_or_default.
json_read::Read<void> read_record(const Json& value, BillLineInput& out) {
  return json_read::Fields(value, "struct BillLineInput")
      .get("accountId", out.account_id)
      .get_or_default("description", out.description)
      .get("amountCents", out.amount_cents)
      .get("taxCodeId", out.tax_code_id)
      .get("taxCents", out.tax_cents)
      .get("itemId", out.item_id)
      .get("quantity", out.quantity)
      .get("unitPriceCents", out.unit_price_cents)
      .done();
}

// The totals, status and vendorName written for a Bill are not among these keys, so a caller can't
// set them through this reader. The lines are nested records of the BillLineInput shape above.
json_read::Read<void> read_record(const Json& value, BillInput& out) {
  return json_read::Fields(value, "struct BillInput")
      .get("id", out.id)
      .get("vendorId", out.vendor_id)
      .get_or_default("isCredit", out.is_credit)
      .get("billNumber", out.bill_number)
      .get("billDate", out.bill_date)
      .get("dueDate", out.due_date)
      .get_or_default("memo", out.memo)
      .get("lines", out.lines)
      .done();
}

// journalEntryId may be empty on a bill, while the same key on a payment is a plain number.
Json to_json(const Bill& b) {
  return {{"id", b.id},
          {"vendorId", b.vendor_id},
          {"vendorName", b.vendor_name},
          {"isCredit", b.is_credit},
          {"isOpening", b.is_opening},
          {"billNumber", json_write::optional(b.bill_number)},
          {"billDate", b.bill_date},
          {"dueDate", b.due_date},
          {"memo", b.memo},
          {"status", b.status},
          {"subtotalCents", b.subtotal_cents},
          {"taxCents", b.tax_cents},
          {"totalCents", b.total_cents},
          {"appliedCents", b.applied_cents},
          {"balanceCents", b.balance_cents},
          {"journalEntryId", json_write::optional(b.journal_entry_id)}};
}

Json to_json(const BillLine& l) {
  return {{"accountId", json_write::optional(l.account_id)},
          {"accountNumber", json_write::optional(l.account_number)},
          {"accountName", json_write::optional(l.account_name)},
          {"description", l.description},
          {"amountCents", l.amount_cents},
          {"taxCodeId", json_write::optional(l.tax_code_id)},
          {"taxCode", json_write::optional(l.tax_code)},
          {"taxCents", l.tax_cents},
          {"itemId", json_write::optional(l.item_id)},
          {"itemName", json_write::optional(l.item_name)},
          {"quantity", json_write::optional(l.quantity)},
          {"unitPriceCents", json_write::optional(l.unit_price_cents)}};
}

Json to_json(const BillDetail& d) {
  return {{"bill", to_json(d.bill)},
          {"lines", json_write::list(d.lines)},
          {"applications", json_write::list(d.applications)}};
}

json_read::Read<void> read_record(const Json& value, OpeningBalance& out) {
  return json_read::Fields(value, "struct OpeningBalance")
      .get("vendorId", out.vendor_id)
      .get("billNumber", out.bill_number)
      .get("billDate", out.bill_date)
      .get("dueDate", out.due_date)
      .get("amountCents", out.amount_cents)
      .done();
}

}  // namespace payables::bills

namespace payables::allocations {

Json to_json(const OpenItem& i) {
  return {{"kind", i.kind},
          {"id", i.id},
          {"vendorId", i.vendor_id},
          {"vendorName", i.vendor_name},
          {"number", json_write::optional(i.number)},
          {"date", i.date},
          {"dueDate", i.due_date},
          {"openCents", i.open_cents}};
}

Json to_json(const Application& a) {
  return {{"id", a.id},
          {"date", a.date},
          {"kind", a.kind},
          {"docId", a.doc_id},
          {"label", a.label},
          {"amountCents", a.amount_cents},
          {"effective", a.effective}};
}

json_read::Read<void> read_record(const Json& value, BillAmount& out) {
  return json_read::Fields(value, "struct BillAmount")
      .get("billId", out.bill_id)
      .get("amountCents", out.amount_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, ApplyInput& out) {
  return json_read::Fields(value, "struct ApplyInput")
      .get("date", out.date)
      .get("paymentId", out.payment_id)
      .get("creditId", out.credit_id)
      .get("bills", out.bills)
      .done();
}

}  // namespace payables::allocations

namespace payables::payments {

// Both ids are optional, and nothing here insists on exactly one. check_allocations in
// payments.cpp settles that, because the answer depends on isRefund, which belongs to the
// enclosing PaymentInput.
json_read::Read<void> read_record(const Json& value, Allocation& out) {
  return json_read::Fields(value, "struct Allocation")
      .get("billId", out.bill_id)
      .get("paymentId", out.payment_id)
      .get("amountCents", out.amount_cents)
      .done();
}

// amountCents and chequeNumber are optional: with no amount, payments::create uses the total of
// the allocations. The keys read with get_or_default are reference, memo and isRefund.
json_read::Read<void> read_record(const Json& value, PaymentInput& out) {
  return json_read::Fields(value, "struct PaymentInput")
      .get("vendorId", out.vendor_id)
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get("chequeNumber", out.cheque_number)
      .get_or_default("reference", out.reference)
      .get_or_default("memo", out.memo)
      .get_or_default("isRefund", out.is_refund)
      .get("allocations", out.allocations)
      .done();
}

// unappliedCents is 0 for a voided payment whatever was applied to it, so it has to be read
// together with status.
Json to_json(const Payment& p) {
  return {{"id", p.id},
          {"vendorId", p.vendor_id},
          {"vendorName", p.vendor_name},
          {"isRefund", p.is_refund},
          {"date", p.date},
          {"accountId", p.account_id},
          {"accountName", p.account_name},
          {"chequeNumber", json_write::optional(p.cheque_number)},
          {"reference", p.reference},
          {"memo", p.memo},
          {"amountCents", p.amount_cents},
          {"unappliedCents", p.unapplied_cents},
          {"status", p.status},
          {"journalEntryId", p.journal_entry_id}};
}

// The applications are allocations::Application records, so their to_json comes from that
// namespace and not from this one.
Json to_json(const PaymentDetail& d) {
  return {{"payment", to_json(d.payment)}, {"applications", json_write::list(d.applications)}};
}

}  // namespace payables::payments

namespace payables::attachments {

json_read::Read<void> read_record(const Json& value, Attachment& out) {
  if (value.is_array()) {
    // The count is checked first because the loop below indexes 0 to 2 without looking at the size
    // again.
    if (value.size() != 3) return json_read::invalid_value(value, "a sequence of 3 strings (struct Attachment)");
    // This order is the order of the array form: file name, media type, then data. Swapping two
    // entries would put texts in the wrong fields with no error, as all three are strings.
    std::string* fields[] = {&out.file_name, &out.media_type, &out.data_base64};
    for (std::size_t i = 0; i < 3; ++i) {
      auto text = json_read::read<std::string>(value[i]);
      // A failure part way leaves earlier fields overwritten: if element 1 is not a string,
      // file_name already has its new value and the other two are untouched. A caller should not
      // use out after an error.
      if (!text) return std::unexpected(text.error());
      *fields[i] = std::move(*text);
    }
    return {};
  }
  return json_read::Fields(value, "struct Attachment")
      .get("fileName", out.file_name)
      .get("mediaType", out.media_type)
      .get("dataBase64", out.data_base64)
      .done();
}

Json to_json(const Attachment& a) {
  return {{"fileName", a.file_name}, {"mediaType", a.media_type}, {"dataBase64", a.data_base64}};
}

}  // namespace payables::attachments

namespace payables::owner {

// Amount and account are taken as given; owner::reimburse refuses an amount below 1 and an account
// that is missing, inactive or not an asset.
json_read::Read<void> read_record(const Json& value, ReimbursementInput& out) {
  return json_read::Fields(value, "struct ReimbursementInput")
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get_or_default("reference", out.reference)
      .get_or_default("memo", out.memo)
      .done();
}

// sourceId may be empty: owner::reimburse posts its entry with std::nullopt there.
Json to_json(const OwnerActivity& a) {
  return {{"entryId", a.entry_id},
          {"date", a.date},
          {"memo", a.memo},
          {"source", a.source},
          {"sourceId", json_write::optional(a.source_id)},
          {"amountCents", a.amount_cents}};
}

// The activity array keeps the vector's order, newest first, and its amountCents values add up to
// balanceCents.
Json to_json(const OwnerAccount& a) {
  return {{"accountId", a.account_id}, {"balanceCents", a.balance_cents}, {"activity", json_write::list(a.activity)}};
}

}  // namespace payables::owner
