// The pages' table of feature modules, in registry order. Which ones are on is the
// company file's business; this only describes them.

export const moduleRegistry = [
  {
    key: 'sales_tax',
    name: 'GST/HST',
    description: 'Charge sales tax, claim input tax credits and prepare your GST/HST return.',
    requires: [],
    defaultEnabled: false,
    nav: [{ path: '/gst-hst', label: 'GST/HST Returns', group: 'accounting' }]
  },
  {
    key: 'purchases',
    name: 'Purchases & Payables',
    description: 'Track vendors, enter bills and see what you owe.',
    requires: [],
    defaultEnabled: true,
    nav: [
      { path: '/payables', label: 'Bills', group: 'purchases' },
      { path: '/payables/payments', label: 'Bill Payments', group: 'purchases' },
      { path: '/payables/vendors', label: 'Vendors', group: 'purchases' },
      { path: '/payables/aging', label: 'Payables Aging', group: 'reports' },
      { path: '/payables/owner', label: 'Owed to Owner', group: 'purchases' }
    ]
  },
  {
    key: 'sales',
    name: 'Sales & Invoicing',
    description:
      'Send invoices to customers, record the payments you receive, and optionally let customers pay online with Stripe.',
    requires: [],
    defaultEnabled: false,
    nav: [
      { path: '/sales', label: 'Invoices', group: 'sales' },
      { path: '/sales/payments', label: 'Payments Received', group: 'sales' },
      { path: '/sales/customers', label: 'Customers', group: 'sales' },
      { path: '/sales/aging', label: 'Receivables Aging', group: 'reports' }
    ]
  },
  {
    key: 'inventory',
    name: 'Inventory',
    description: 'Track the items you buy for resale and your year-end stock count.',
    requires: ['purchases'],
    defaultEnabled: false,
    nav: [
      { path: '/inventory', label: 'Items', group: 'inventory' },
      { path: '/inventory/purchases', label: 'Purchases by Item', group: 'reports' },
      { path: '/inventory/counts', label: 'Stock Counts', group: 'inventory' }
    ]
  },
  {
    key: 'invoice_scanning',
    name: 'Invoice Scanning',
    description:
      'Scan a supplier invoice and have AI fill in the bill for you to review. Uses your own Claude, ChatGPT or Gemini API key.',
    requires: ['purchases'],
    defaultEnabled: false,
    nav: [{ path: '/payables/scan', label: 'Scan Invoice', group: 'purchases' }]
  },
  {
    key: 'payroll',
    name: 'Payroll',
    description:
      'Pay employees with CPP, EI and income tax worked out, print pay stubs, track CRA remittances, and prepare T4s and ROEs.',
    requires: [],
    defaultEnabled: false,
    nav: [
      { path: '/payroll', label: 'Pay Runs', group: 'payroll' },
      { path: '/payroll/employees', label: 'Employees', group: 'payroll' },
      { path: '/payroll/remittances', label: 'Remittances', group: 'payroll' },
      { path: '/payroll/year-end', label: 'T4 Year-End', group: 'payroll' }
    ]
  },
  {
    key: 'held_pay',
    name: 'Hold Pay for Employees',
    description:
      "Hold back part of an employee's pay at their request, such as for a bill coming up, and keep track of it until you give it back.",
    requires: ['payroll'],
    defaultEnabled: false,
    nav: [{ path: '/payroll/held', label: 'Held Pay', group: 'payroll' }]
  }
];

export const navGroups = [
  { key: 'sales', label: 'Sales' },
  { key: 'purchases', label: 'Purchases' },
  { key: 'inventory', label: 'Inventory' },
  { key: 'payroll', label: 'Payroll' },
  { key: 'accounting', label: 'Accounting' },
  { key: 'reports', label: 'Reports' }
];

export const defaultOnKeys = moduleRegistry.filter((m) => m.defaultEnabled).map((m) => m.key);

export function moduleName(key) {
  return moduleRegistry.find((m) => m.key === key)?.name ?? key;
}

// The enabled keys after turning one module on or off, carrying the requirements along.
export function toggleModule(keys, key, on) {
  const set = new Set(keys);
  const turn = (k, wish) => {
    if (set.has(k) === wish) return;
    if (wish) {
      set.add(k);
      for (const needed of moduleRegistry.find((m) => m.key === k)?.requires ?? []) turn(needed, true);
    } else {
      set.delete(k);
      for (const m of moduleRegistry) if (m.requires.includes(k)) turn(m.key, false);
    }
  };
  turn(key, on);
  return moduleRegistry.map((m) => m.key).filter((k) => set.has(k));
}
