#pragma once
// Invoices and credit notes: entry and posting, reading back, voiding and deleting drafts.
// A credit note is stored with the same positive figures as an invoice; only its journal
// entry is the mirror image.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "ledger/entries.hpp"
#include "sales/allocations.hpp"

namespace sales::invoices {

struct InvoiceLineInput {
  std::optional<std::int64_t> account_id;
  std::string description;
  std::int64_t quantity = 0;  // hundredths
  std::int64_t unit_price_cents = 0;
  std::optional<std::int64_t> tax_code_id;
};

struct InvoiceInput {
  std::optional<std::int64_t> id;  // the draft to replace
  std::int64_t customer_id = 0;
  std::string invoice_date;
  std::string due_date;
  std::string memo;
  bool is_credit = false;
  std::vector<InvoiceLineInput> lines;
};

// A line after its checks, for the length of one save.
struct CheckedLine {
  std::optional<std::int64_t> account_id;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::int64_t> tax_account_id;  // set only when the tax is not zero
  std::string description;
  std::int64_t quantity = 0;
  std::int64_t unit_price_cents = 0;
  std::int64_t amount_cents = 0;
  std::int64_t tax_cents = 0;
};

// Checks and stores the document as a draft and, with post, numbers and posts it, all in one
// transaction of its own. Returns the document's id.
Result<std::int64_t> save(db::Connection& conn, const InvoiceInput& input, bool post);

// The entry of an invoice (sign +1) or a credit note (sign -1); writes nothing.
Result<ledger::NewJournalEntry> journal_entry(db::Connection& conn, const std::string& date, const std::string& memo,
                                              const std::string& customer_name, const std::vector<CheckedLine>& lines,
                                              std::int64_t total, int sign);

struct Invoice {
  std::int64_t id = 0;
  std::int64_t customer_id = 0;
  std::string customer_name;
  std::optional<std::string> customer_email;
  bool is_credit = false;
  std::optional<std::string> invoice_number;
  std::string invoice_date;
  std::string due_date;
  std::string memo;
  std::string status;  // "draft", "posted" or "voided"
  std::int64_t subtotal_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t total_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::optional<std::int64_t> journal_entry_id;
  std::optional<std::string> stripe_link_url;
};

struct InvoiceLine {
  std::optional<std::int64_t> account_id;
  std::optional<std::string> account_number;
  std::optional<std::string> account_name;
  std::string description;
  std::int64_t quantity = 0;
  std::int64_t unit_price_cents = 0;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::string> tax_code;
  std::int64_t tax_cents = 0;
};

struct InvoicePayment {
  std::int64_t payment_id = 0;
  std::string date;
  std::string reference;
  std::int64_t amount_cents = 0;
  bool from_stripe = false;
  bool voided = false;
};

struct InvoiceDetail {
  Invoice invoice;
  std::vector<InvoiceLine> lines;
  std::vector<InvoicePayment> payments;
  std::vector<allocations::Application> applications;
};

Invoice invoice_from_row(const db::Statement& row);
Result<InvoiceDetail> get(db::Connection& conn, std::int64_t id);
// Every document of the customer, or of all customers, newest invoice date first.
Result<std::vector<Invoice>> list(db::Connection& conn, std::optional<std::int64_t> customer_id);
// Voids a posted document by reversing its entry, in a transaction of its own; answers the id
// of its Stripe payment link, when it has one.
Result<std::optional<std::string>> void_invoice(db::Connection& conn, std::int64_t id);
// Deletes a draft with its lines.
Status delete_draft(db::Connection& conn, std::int64_t id);

}  // namespace sales::invoices
