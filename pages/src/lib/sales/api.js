// The sales screens' command calls. Argument keys are sent exactly as named here.
import { invoke } from '../bridge.js';

export const salesApi = {
  listInvoices: (customerId) => invoke('list_invoices', { customerId: customerId ?? null }),
  getInvoice: (id) => invoke('get_invoice', { id }),
  saveInvoice: (invoice, post) => invoke('save_invoice', { invoice, post }),
  deleteInvoice: (id) => invoke('delete_invoice', { id }),
  voidInvoice: (id) => invoke('void_invoice', { id }),
  createPaymentLink: (id) => invoke('create_payment_link', { id }),
  syncStripe: () => invoke('sync_stripe_payments'),
  settings: () => invoke('invoice_settings'),
  saveSettings: (settings) => invoke('save_invoice_settings', { settings }),
  setStripeKey: (key) => invoke('set_stripe_key', { key }),
  clearStripeKey: () => invoke('clear_stripe_key'),
  listCustomers: (today) => invoke('list_customers', { today }),
  getCustomer: (id) => invoke('get_customer', { id }),
  saveCustomer: (customer) => invoke('save_customer', { customer }),
  openItems: (customerId) => invoke('customer_open_items', { customerId }),
  listPayments: (customerId) => invoke('list_customer_payments', { customerId: customerId ?? null }),
  getPayment: (id) => invoke('get_customer_payment', { id }),
  createPayment: (payment) => invoke('create_customer_payment', { payment }),
  voidPayment: (id) => invoke('void_customer_payment', { id }),
  createRefund: (refund) => invoke('create_customer_refund', { refund }),
  applyCredit: (input) => invoke('apply_customer_credit', { input }),
  removeAllocation: (id) => invoke('remove_ar_allocation', { id }),
  statement: (customerId, from, to) => invoke('customer_statement', { customerId, from, to }),
  aging: (asOf) => invoke('receivables_aging', { asOf }),
  createOpening: (accountId, entries) => invoke('create_opening_receivables', { accountId, entries })
};
