-- Vendor credits, refunds, cheque numbers and opening bills; applications with their own date
-- in place of the payment-to-bill amounts; Opening Balance Equity; periodic inventory.
ALTER TABLE bills ADD COLUMN is_credit INTEGER NOT NULL DEFAULT 0 CHECK (is_credit IN (0, 1));
ALTER TABLE bills ADD COLUMN is_opening INTEGER NOT NULL DEFAULT 0 CHECK (is_opening IN (0, 1));
ALTER TABLE bill_payments ADD COLUMN is_refund INTEGER NOT NULL DEFAULT 0 CHECK (is_refund IN (0, 1));
ALTER TABLE bill_payments ADD COLUMN cheque_number INTEGER CHECK (cheque_number IS NULL OR cheque_number > 0);
-- Voided payments keep their cheque number, so the number stays used.
CREATE UNIQUE INDEX bill_payments_cheque ON bill_payments (account_id, cheque_number)
  WHERE cheque_number IS NOT NULL;

CREATE TABLE ap_allocations (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL CHECK (date IS date(date, '+0 days')),
  payment_id INTEGER REFERENCES bill_payments (id),
  credit_id INTEGER REFERENCES bills (id),
  bill_id INTEGER REFERENCES bills (id),
  refund_id INTEGER REFERENCES bill_payments (id),
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  CHECK ((payment_id IS NULL) <> (credit_id IS NULL)),
  CHECK ((bill_id IS NULL) <> (refund_id IS NULL))
);
CREATE INDEX ap_allocations_payment ON ap_allocations (payment_id);
CREATE INDEX ap_allocations_credit ON ap_allocations (credit_id);
CREATE INDEX ap_allocations_bill ON ap_allocations (bill_id);
CREATE INDEX ap_allocations_refund ON ap_allocations (refund_id);

-- Each earlier payment-to-bill amount becomes an application dated on its payment's date.
INSERT INTO ap_allocations (date, payment_id, bill_id, amount_cents)
  SELECT p.date, a.payment_id, a.bill_id, a.amount_cents
  FROM bill_payment_allocations a
  JOIN bill_payments p ON p.id = a.payment_id
  ORDER BY a.payment_id, a.bill_id;

DROP VIEW bill_paid;
DROP TABLE bill_payment_allocations;

-- A side that the row does not name joins no row and so counts as not voided.
CREATE VIEW effective_ap_allocations AS
  SELECT a.*
  FROM ap_allocations a
  LEFT JOIN bill_payments p ON p.id = a.payment_id
  LEFT JOIN bills c ON c.id = a.credit_id
  LEFT JOIN bills b ON b.id = a.bill_id
  LEFT JOIN bill_payments r ON r.id = a.refund_id
  WHERE p.voided_at IS NULL AND c.voided_at IS NULL AND b.voided_at IS NULL AND r.voided_at IS NULL;

INSERT INTO accounts (number, name, type, is_system)
  SELECT '3900', 'Opening Balance Equity', 'equity', 1
  WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE number = '3900');

CREATE TABLE inventory_items (
  id INTEGER PRIMARY KEY,
  sku TEXT,
  name TEXT NOT NULL,
  category TEXT,
  account_id INTEGER REFERENCES accounts (id),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE UNIQUE INDEX inventory_items_sku ON inventory_items (sku COLLATE NOCASE) WHERE sku IS NOT NULL;

ALTER TABLE bill_lines ADD COLUMN item_id INTEGER REFERENCES inventory_items (id);
ALTER TABLE bill_lines ADD COLUMN quantity INTEGER CHECK (quantity IS NULL OR quantity >= 0);

CREATE TABLE inventory_counts (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL CHECK (date IS date(date, '+0 days')),
  memo TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'posted')),
  value_cents INTEGER NOT NULL DEFAULT 0,
  ledger_before_cents INTEGER,
  journal_entry_id INTEGER REFERENCES journal_entries (id),
  voided_at TEXT,
  reversal_entry_id INTEGER REFERENCES journal_entries (id),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE inventory_count_lines (
  id INTEGER PRIMARY KEY,
  count_id INTEGER NOT NULL REFERENCES inventory_counts (id) ON DELETE CASCADE,
  item_id INTEGER REFERENCES inventory_items (id),
  description TEXT NOT NULL DEFAULT '',
  quantity INTEGER CHECK (quantity IS NULL OR quantity >= 0),
  unit_cost_cents INTEGER CHECK (unit_cost_cents IS NULL OR unit_cost_cents >= 0),
  value_cents INTEGER NOT NULL CHECK (value_cents >= 0)
);
CREATE INDEX inventory_count_lines_count ON inventory_count_lines (count_id);
