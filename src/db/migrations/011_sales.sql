-- Sales: customers, invoices with their lines, customer payments and what they paid, and the
-- invoice numbering and payment-link settings.
CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  contact_name TEXT,
  email TEXT,
  phone TEXT,
  address_line1 TEXT,
  address_line2 TEXT,
  city TEXT,
  province TEXT,
  postal_code TEXT,
  default_account_id INTEGER REFERENCES accounts (id),
  default_tax_code_id INTEGER REFERENCES tax_codes (id),
  terms_days INTEGER NOT NULL DEFAULT 30 CHECK (terms_days BETWEEN 0 AND 365),
  notes TEXT,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE invoices (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers (id),
  invoice_number TEXT,
  invoice_date TEXT NOT NULL CHECK (invoice_date IS date(invoice_date, '+0 days')),
  due_date TEXT NOT NULL CHECK (due_date IS date(due_date, '+0 days')),
  memo TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'posted')),
  tax_cents INTEGER NOT NULL DEFAULT 0,
  total_cents INTEGER NOT NULL DEFAULT 0,
  journal_entry_id INTEGER REFERENCES journal_entries (id),
  voided_at TEXT,
  reversal_entry_id INTEGER REFERENCES journal_entries (id),
  stripe_link_id TEXT,
  stripe_link_url TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (invoice_date <= due_date)
);
CREATE INDEX invoices_customer ON invoices (customer_id);
-- Drafts have no number yet; every numbered invoice shares one space of numbers.
CREATE UNIQUE INDEX invoices_number ON invoices (invoice_number) WHERE invoice_number IS NOT NULL;

CREATE TABLE invoice_lines (
  id INTEGER PRIMARY KEY,
  invoice_id INTEGER NOT NULL REFERENCES invoices (id) ON DELETE CASCADE,
  account_id INTEGER REFERENCES accounts (id),
  description TEXT NOT NULL DEFAULT '',
  quantity INTEGER NOT NULL DEFAULT 100,
  unit_price_cents INTEGER NOT NULL,
  amount_cents INTEGER NOT NULL,
  tax_code_id INTEGER REFERENCES tax_codes (id),
  tax_cents INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX invoice_lines_invoice ON invoice_lines (invoice_id);

CREATE TABLE customer_payments (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers (id),
  date TEXT NOT NULL CHECK (date IS date(date, '+0 days')),
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  reference TEXT NOT NULL DEFAULT '',
  memo TEXT NOT NULL DEFAULT '',
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  fee_cents INTEGER NOT NULL DEFAULT 0 CHECK (fee_cents >= 0 AND fee_cents < amount_cents),
  fee_account_id INTEGER REFERENCES accounts (id),
  stripe_session_id TEXT UNIQUE,
  journal_entry_id INTEGER NOT NULL REFERENCES journal_entries (id),
  voided_at TEXT,
  reversal_entry_id INTEGER REFERENCES journal_entries (id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (fee_cents = 0 OR fee_account_id IS NOT NULL)
);
CREATE INDEX customer_payments_customer ON customer_payments (customer_id);

CREATE TABLE ar_allocations (
  id INTEGER PRIMARY KEY,
  payment_id INTEGER NOT NULL REFERENCES customer_payments (id),
  invoice_id INTEGER NOT NULL REFERENCES invoices (id),
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  UNIQUE (payment_id, invoice_id)
);
CREATE INDEX ar_allocations_invoice ON ar_allocations (invoice_id);

CREATE VIEW effective_ar_allocations AS
  SELECT a.*
  FROM ar_allocations a
  JOIN customer_payments p ON p.id = a.payment_id
  JOIN invoices i ON i.id = a.invoice_id
  WHERE p.voided_at IS NULL AND i.voided_at IS NULL;

CREATE TABLE invoice_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  number_prefix TEXT NOT NULL DEFAULT 'INV-',
  next_number INTEGER NOT NULL DEFAULT 1001 CHECK (next_number > 0),
  footer TEXT NOT NULL DEFAULT '',
  stripe_key TEXT,
  stripe_auto_link INTEGER NOT NULL DEFAULT 1 CHECK (stripe_auto_link IN (0, 1)),
  stripe_account_id INTEGER REFERENCES accounts (id),
  stripe_fee_account_id INTEGER REFERENCES accounts (id)
);
INSERT INTO invoice_settings (id) VALUES (1);
