#pragma once
// The source words a journal entry names what made it by, as journal_entries.source stores them.
// A reversal carries the voided record's id (for manual_void, the voided entry's id).
#include <string>
#include <string_view>

namespace source {

// Posting words.
inline constexpr std::string_view manual = "manual";    // hand, recurring, Wave and accountant's entries
inline constexpr std::string_view invoice = "invoice";  // invoices and credit notes
inline constexpr std::string_view customer_payment = "customer_payment";
inline constexpr std::string_view customer_refund = "customer_refund";
inline constexpr std::string_view bill = "bill";
inline constexpr std::string_view vendor_credit = "vendor_credit";
inline constexpr std::string_view bill_payment = "bill_payment";
inline constexpr std::string_view vendor_refund = "vendor_refund";
inline constexpr std::string_view owner_reimbursement = "owner_reimbursement";
inline constexpr std::string_view inventory_count = "inventory_count";
inline constexpr std::string_view payroll = "payroll";
inline constexpr std::string_view payroll_remittance = "payroll_remittance";
inline constexpr std::string_view held_pay = "held_pay";
inline constexpr std::string_view gst_hst_return = "gst_hst_return";
inline constexpr std::string_view gst_hst_payment = "gst_hst_payment";
inline constexpr std::string_view reconciliation = "reconciliation";
inline constexpr std::string_view quickbooks = "quickbooks";
inline constexpr std::string_view wave_opening = "wave_opening";

// Reversal words.
inline constexpr std::string_view manual_void = "manual_void";
inline constexpr std::string_view invoice_void = "invoice_void";
inline constexpr std::string_view customer_payment_void = "customer_payment_void";  // payments and refunds
inline constexpr std::string_view bill_void = "bill_void";                          // bills and vendor credits
inline constexpr std::string_view bill_payment_void = "bill_payment_void";
inline constexpr std::string_view vendor_refund_void = "vendor_refund_void";
inline constexpr std::string_view inventory_count_void = "inventory_count_void";
inline constexpr std::string_view payroll_void = "payroll_void";
inline constexpr std::string_view held_pay_void = "held_pay_void";
inline constexpr std::string_view gst_hst_return_void = "gst_hst_return_void";
inline constexpr std::string_view gst_hst_payment_void = "gst_hst_payment_void";

// A word as an SQL literal, for a query that names it; the words are the code's own, never input.
inline std::string sql(std::string_view word) { return "'" + std::string(word) + "'"; }

}  // namespace source
