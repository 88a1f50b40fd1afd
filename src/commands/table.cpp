// The command table: every name the pages may call, grouped by the area that serves it.
// A name whose area is not built yet answers "{name} isn't available yet.".
#include <algorithm>
#include <vector>

#include "commands/bodies.hpp"
#include "commands/dispatch.hpp"

namespace commands {
namespace {

Result<Json> unavailable(Context&, const Args& args) {
  return invalid(args.command() + " isn't available yet.");
}

const Command shell_commands[] = {
    {"close_company", close_company},
    {"set_modules", set_modules},
};

const Command company_commands[] = {
    {"list_companies", list_companies},
    {"create_company", create_company},
    {"open_company", open_company},
    {"current_company", current_company},
    {"update_company_details", update_company_details},
    {"finish_setup", finish_setup},
    {"get_backup_status", get_backup_status},
    {"set_backup_folder", set_backup_folder},
    {"back_up_company", back_up_company},
    {"inspect_backup", inspect_backup},
    {"restore_backup", restore_backup},
};

const Command ledger_commands[] = {
    {"add_reconciliation_adjustment", add_reconciliation_adjustment},
    {"create_account", create_account},
    {"create_recurring", create_recurring},
    {"delete_reconciliation", delete_reconciliation},
    {"delete_recurring", delete_recurring},
    {"due_recurring", due_recurring},
    {"finish_reconciliation", finish_reconciliation},
    {"get_journal_entry", get_journal_entry},
    {"get_reconciliation", get_reconciliation},
    {"get_recurring", get_recurring},
    {"list_accounts", list_accounts},
    {"list_journal_entries", list_journal_entries},
    {"list_recurring", list_recurring},
    {"list_tax_codes", list_tax_codes},
    {"post_and_repeat", post_and_repeat},
    {"post_journal_entry", post_journal_entry},
    {"post_recurring", post_recurring},
    {"post_recurring_as_is", post_recurring_as_is},
    {"reconcilable_accounts", reconcilable_accounts},
    {"reconciliation_history", reconciliation_history},
    {"set_account_active", set_account_active},
    {"set_locked_through", set_locked_through},
    {"set_reconciliation_cleared", set_reconciliation_cleared},
    {"skip_recurring", skip_recurring},
    {"start_reconciliation", start_reconciliation},
    {"undo_reconciliation", undo_reconciliation},
    {"update_journal_entry", update_journal_entry},
    {"update_reconciliation_statement", update_reconciliation_statement},
    {"update_recurring", update_recurring},
    {"void_journal_entry", void_journal_entry},
};

const Command report_commands[] = {
    {"balance_sheet", balance_sheet},
    {"file_gst_hst_return", file_gst_hst_return},
    {"general_ledger", general_ledger},
    {"gifi_report", gifi_report},
    {"gst_hst_payments", gst_hst_payments},
    {"gst_hst_periods", gst_hst_periods},
    {"profit_and_loss", profit_and_loss},
    {"record_gst_hst_payment", record_gst_hst_payment},
    {"save_csv", save_csv},
    {"set_account_gifi", set_account_gifi},
    {"set_account_t2125", set_account_t2125},
    {"set_gst_hst_frequency", set_gst_hst_frequency},
    {"t2125_report", t2125_report},
    {"trial_balance", trial_balance},
    {"void_gst_hst_payment", void_gst_hst_payment},
    {"void_gst_hst_return", void_gst_hst_return},
};

const Command sales_commands[] = {
    {"apply_customer_credit", unavailable},
    {"clear_stripe_key", unavailable},
    {"create_customer_payment", unavailable},
    {"create_customer_refund", unavailable},
    {"create_opening_receivables", unavailable},
    {"create_payment_link", unavailable},
    {"customer_open_items", unavailable},
    {"customer_statement", unavailable},
    {"delete_invoice", unavailable},
    {"get_customer", unavailable},
    {"get_customer_payment", unavailable},
    {"get_invoice", unavailable},
    {"invoice_settings", unavailable},
    {"list_customer_payments", unavailable},
    {"list_customers", unavailable},
    {"list_invoices", unavailable},
    {"receivables_aging", unavailable},
    {"remove_ar_allocation", unavailable},
    {"save_customer", unavailable},
    {"save_invoice", unavailable},
    {"save_invoice_settings", unavailable},
    {"set_stripe_key", unavailable},
    {"sync_stripe_payments", unavailable},
    {"void_customer_payment", unavailable},
    {"void_invoice", unavailable},
};

const Command payables_commands[] = {
    {"apply_vendor_credit", unavailable},
    {"create_bill_payment", unavailable},
    {"create_opening_payables", unavailable},
    {"delete_bill", unavailable},
    {"get_bill", unavailable},
    {"get_bill_attachment", unavailable},
    {"get_bill_payment", unavailable},
    {"get_vendor", unavailable},
    {"list_bill_payments", unavailable},
    {"list_bills", unavailable},
    {"list_vendors", unavailable},
    {"next_cheque_number", unavailable},
    {"owner_account", unavailable},
    {"payables_aging", unavailable},
    {"reimburse_owner", unavailable},
    {"remove_ap_allocation", unavailable},
    {"save_bill", unavailable},
    {"save_vendor", unavailable},
    {"vendor_open_items", unavailable},
    {"void_bill", unavailable},
    {"void_bill_payment", unavailable},
};

const Command inventory_commands[] = {
    {"delete_inventory_count", unavailable},
    {"get_inventory_count", unavailable},
    {"inventory_book_value", unavailable},
    {"inventory_purchases", unavailable},
    {"list_inventory_counts", unavailable},
    {"list_inventory_items", unavailable},
    {"save_inventory_count", unavailable},
    {"save_inventory_item", unavailable},
    {"void_inventory_count", unavailable},
};

const Command payroll_commands[] = {
    {"add_pay_run_employee", unavailable},
    {"create_pay_run", unavailable},
    {"delete_pay_run", unavailable},
    {"get_employee", unavailable},
    {"get_pay_run", unavailable},
    {"give_back_held_pay", unavailable},
    {"held_pay_accounts", unavailable},
    {"list_employees", unavailable},
    {"list_pay_runs", unavailable},
    {"post_pay_run", unavailable},
    {"remove_pay_stub", unavailable},
    {"save_employee", unavailable},
    {"set_pay_stub_extra_tax", unavailable},
    {"set_pay_stub_held", unavailable},
    {"set_pay_stub_lines", unavailable},
    {"void_held_pay_payment", unavailable},
    {"void_pay_run", unavailable},
};

const Command payroll_filing_commands[] = {
    {"delete_roe", unavailable},
    {"list_roes", unavailable},
    {"payroll_openings", unavailable},
    {"payroll_remittances", unavailable},
    {"record_payroll_remittance", unavailable},
    {"roe_defaults", unavailable},
    {"roe_worksheet", unavailable},
    {"save_payroll_opening", unavailable},
    {"save_roe", unavailable},
    {"t4_return", unavailable},
};

const Command scanning_commands[] = {
    {"clear_scanning_key", unavailable},
    {"create_bill_from_scan", unavailable},
    {"scan_invoice", unavailable},
    {"scanning_settings", unavailable},
    {"set_scanning_key", unavailable},
    {"set_scanning_model", unavailable},
    {"set_scanning_provider", unavailable},
};

const Command import_commands[] = {
    {"quickbooks_import", unavailable},
    {"quickbooks_preview", unavailable},
    {"wave_import", unavailable},
    {"wave_preview", unavailable},
};

const Command accountant_commands[] = {
    {"accountant_changes", unavailable},
    {"accountant_import_history", unavailable},
    {"accountant_profile", accountant_profile},
    {"apply_accountant_changes", unavailable},
    {"export_accountant_changes", unavailable},
    {"inspect_accountant_package", inspect_accountant_package},
    {"make_accountant_package", make_accountant_package},
    {"open_accountant_package", open_accountant_package},
    {"preview_accountant_changes", unavailable},
    {"set_accountant_profile", set_accountant_profile},
};

const Command demo_commands[] = {
    {"open_demo", unavailable},
    {"reset_demo", unavailable},
};

std::vector<Command> sorted_table() {
  std::vector<Command> all;
  for (auto group : {std::span<const Command>(shell_commands), std::span<const Command>(company_commands),
                     std::span<const Command>(ledger_commands), std::span<const Command>(report_commands),
                     std::span<const Command>(sales_commands), std::span<const Command>(payables_commands),
                     std::span<const Command>(inventory_commands), std::span<const Command>(payroll_commands),
                     std::span<const Command>(payroll_filing_commands), std::span<const Command>(scanning_commands),
                     std::span<const Command>(import_commands), std::span<const Command>(accountant_commands),
                     std::span<const Command>(demo_commands)})
    all.insert(all.end(), group.begin(), group.end());
  std::sort(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  return all;
}

}  // namespace

std::span<const Command> command_table() {
  static const std::vector<Command> table = sorted_table();
  return table;
}

}  // namespace commands
