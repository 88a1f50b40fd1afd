// The shared tables of command calls. Argument keys are sent exactly as named here.
import { invoke } from './bridge.js';

export const companyApi = {
  listCompanies: () => invoke('list_companies'),
  createCompany: (name, fiscalYearStartMonth, modules) =>
    invoke('create_company', { name, fiscalYearStartMonth, modules }),
  openCompany: (file) => invoke('open_company', { file }),
  openDemo: () => invoke('open_demo'),
  resetDemo: () => invoke('reset_demo'),
  closeCompany: () => invoke('close_company'),
  currentCompany: () => invoke('current_company'),
  updateCompanyDetails: (details) => invoke('update_company_details', { details }),
  finishSetup: () => invoke('finish_setup'),
  setModules: (modules) => invoke('set_modules', { modules }),
  listAccounts: () => invoke('list_accounts'),
  createAccount: (account) => invoke('create_account', { account }),
  setAccountGifi: (accountId, gifiCode) => invoke('set_account_gifi', { accountId, gifiCode }),
  setAccountT2125: (accountId, line) => invoke('set_account_t2125', { accountId, line }),
  setAccountActive: (accountId, active) => invoke('set_account_active', { accountId, active }),
  postJournalEntry: (entry) => invoke('post_journal_entry', { entry }),
  listJournalEntries: (from, to) => invoke('list_journal_entries', { from, to }),
  listRecurring: () => invoke('list_recurring'),
  getRecurring: (id) => invoke('get_recurring', { id }),
  dueRecurring: (today) => invoke('due_recurring', { today }),
  createRecurring: (input) => invoke('create_recurring', { input }),
  postAndRepeat: (entry, input) => invoke('post_and_repeat', { entry, input }),
  updateRecurring: (id, input) => invoke('update_recurring', { id, input }),
  deleteRecurring: (id) => invoke('delete_recurring', { id }),
  postRecurring: (id, entry) => invoke('post_recurring', { id, entry }),
  postRecurringAsIs: (ids) => invoke('post_recurring_as_is', { ids }),
  skipRecurring: (id) => invoke('skip_recurring', { id }),
  getJournalEntry: (id) => invoke('get_journal_entry', { id }),
  updateJournalEntry: (id, entry) => invoke('update_journal_entry', { id, entry }),
  voidJournalEntry: (id) => invoke('void_journal_entry', { id }),
  setLockedThrough: (date) => invoke('set_locked_through', { date }),
  profitAndLoss: (from, to) => invoke('profit_and_loss', { from, to }),
  balanceSheet: (asOf) => invoke('balance_sheet', { asOf }),
  trialBalance: (asOf) => invoke('trial_balance', { asOf }),
  generalLedger: (from, to, accountId) => invoke('general_ledger', { from, to, accountId: accountId ?? null }),
  listTaxCodes: (date) => invoke('list_tax_codes', { date })
};

export const backupsApi = {
  status: () => invoke('get_backup_status'),
  setFolder: (folder) => invoke('set_backup_folder', { folder }),
  backUp: () => invoke('back_up_company'),
  inspect: (path) => invoke('inspect_backup', { path }),
  restore: (path) => invoke('restore_backup', { path })
};

// The work with an accountant: the package, "Open a client's books", and the changes file.
export const accountantApi = {
  profile: () => invoke('accountant_profile'),
  setProfile: (profile) => invoke('set_accountant_profile', { profile }),
  makePackage: (path) => invoke('make_accountant_package', { path }),
  inspectPackage: (path) => invoke('inspect_accountant_package', { path }),
  openPackage: (path) => invoke('open_accountant_package', { path }),
  changes: () => invoke('accountant_changes'),
  exportChanges: (path) => invoke('export_accountant_changes', { path }),
  previewChanges: (path) => invoke('preview_accountant_changes', { path }),
  applyChanges: (path) => invoke('apply_accountant_changes', { path }),
  importHistory: () => invoke('accountant_import_history')
};

export const inventoryApi = {
  listItems: () => invoke('list_inventory_items'),
  saveItem: (item) => invoke('save_inventory_item', { item }),
  listCounts: () => invoke('list_inventory_counts'),
  getCount: (id) => invoke('get_inventory_count', { id }),
  saveCount: (count, post) => invoke('save_inventory_count', { count, post }),
  voidCount: (id) => invoke('void_inventory_count', { id }),
  deleteCount: (id) => invoke('delete_inventory_count', { id }),
  bookValue: (date) => invoke('inventory_book_value', { date }),
  purchases: (from, to) => invoke('inventory_purchases', { from, to })
};

export const payrollApi = {
  listEmployees: () => invoke('list_employees'),
  getEmployee: (id) => invoke('get_employee', { id }),
  saveEmployee: (employee) => invoke('save_employee', { employee }),
  listRuns: () => invoke('list_pay_runs'),
  getRun: (id) => invoke('get_pay_run', { id }),
  createRun: (run) => invoke('create_pay_run', { run }),
  deleteRun: (id) => invoke('delete_pay_run', { id }),
  postRun: (id) => invoke('post_pay_run', { id }),
  voidRun: (id) => invoke('void_pay_run', { id }),
  addEmployee: (runId, employeeId) => invoke('add_pay_run_employee', { runId, employeeId }),
  removeStub: (runId, stubId) => invoke('remove_pay_stub', { runId, stubId }),
  setLines: (runId, stubId, lines) => invoke('set_pay_stub_lines', { runId, stubId, lines }),
  setExtraTax: (runId, stubId, extraTaxCents) => invoke('set_pay_stub_extra_tax', { runId, stubId, extraTaxCents }),
  setHeld: (runId, stubId, held) => invoke('set_pay_stub_held', { runId, stubId, ...held }),
  heldAccounts: () => invoke('held_pay_accounts'),
  giveBack: (employeeId, paidDate, amountCents, memo) =>
    invoke('give_back_held_pay', { employeeId, paidDate, amountCents, memo }),
  voidHeldPayment: (id) => invoke('void_held_pay_payment', { id }),
  remittances: (year) => invoke('payroll_remittances', { year }),
  recordRemittance: (month, paidDate) => invoke('record_payroll_remittance', { month, paidDate }),
  openings: (year) => invoke('payroll_openings', { year }),
  saveOpening: (opening, vacationOwedCents) => invoke('save_payroll_opening', { opening, vacationOwedCents }),
  t4Return: (year) => invoke('t4_return', { year }),
  listRoes: (employeeId) => invoke('list_roes', { employeeId }),
  roeDefaults: (employeeId) => invoke('roe_defaults', { employeeId }),
  saveRoe: (roe) => invoke('save_roe', { roe }),
  deleteRoe: (id) => invoke('delete_roe', { id }),
  roeWorksheet: (id) => invoke('roe_worksheet', { id })
};
