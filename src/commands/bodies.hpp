#pragma once
// Each area's command list, declared beside its bodies; the command table gathers them.
#include <span>

#include "commands/dispatch.hpp"

namespace commands {

std::span<const Command> shell_commands();        // the application shell
std::span<const Command> company_commands();      // company files, details and backups
std::span<const Command> ledger_commands();       // journal entries, accounts, tax codes, the lock date
std::span<const Command> reconcile_commands();    // bank and credit-card reconciliation
std::span<const Command> recurring_commands();    // recurring journal entries
std::span<const Command> report_commands();       // statements, the CSV export, tax schedules
std::span<const Command> gst_hst_commands();      // GST/HST filings
std::span<const Command> payables_commands();     // vendors, bills and their files
std::span<const Command> sales_commands();        // customers, invoices, credit notes and applications
std::span<const Command> inventory_commands();    // items, stock counts, the purchases report
std::span<const Command> payroll_commands();      // employees, pay runs and held pay
std::span<const Command> receivables_commands();  // customer payments, aging, statements, opening receivables
std::span<const Command> stripe_commands();       // the Stripe key, payment links and the sync of payments
std::span<const Command> accountant_commands();   // the package, the profile, the changes file
std::span<const Command> scanning_commands();     // invoice scanning and its services' settings
std::span<const Command> demo_commands();         // opening and resetting the demo company
std::span<const Command> import_commands();       // the QuickBooks and Wave imports

// Remittances, payroll openings, the T4 return and Records of Employment.
std::span<const Command> payroll_records_commands();

}  // namespace commands
