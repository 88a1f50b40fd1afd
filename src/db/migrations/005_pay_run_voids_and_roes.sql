-- Voiding pay runs, more employee details for T4s and Records of Employment, and the records.
ALTER TABLE pay_runs ADD COLUMN voided_at TEXT;
ALTER TABLE pay_runs ADD COLUMN reversal_entry_id INTEGER REFERENCES journal_entries (id);

CREATE VIEW effective_pay_runs AS
  SELECT * FROM pay_runs WHERE status = 'posted' AND voided_at IS NULL;

ALTER TABLE employees ADD COLUMN dental_benefits_code INTEGER NOT NULL DEFAULT 1 CHECK (dental_benefits_code BETWEEN 1 AND 5);
ALTER TABLE employees ADD COLUMN occupation TEXT;
ALTER TABLE employees ADD COLUMN address_province TEXT;

CREATE TABLE roes (
  id INTEGER PRIMARY KEY,
  employee_id INTEGER NOT NULL REFERENCES employees (id),
  reason_code TEXT NOT NULL CHECK (reason_code IN ('A', 'B', 'D', 'E', 'F', 'G', 'H', 'J', 'K', 'M', 'N', 'P', 'Z')),
  first_day_worked TEXT NOT NULL CHECK (first_day_worked IS date(first_day_worked, '+0 days')),
  last_day_paid TEXT NOT NULL CHECK (last_day_paid IS date(last_day_paid, '+0 days')),
  final_period_end TEXT NOT NULL CHECK (final_period_end IS date(final_period_end, '+0 days')),
  expected_recall TEXT NOT NULL DEFAULT 'unknown',
  contact_name TEXT NOT NULL DEFAULT '',
  contact_phone TEXT NOT NULL DEFAULT '',
  serial_number TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (first_day_worked <= last_day_paid AND last_day_paid <= final_period_end)
);
CREATE INDEX roes_employee ON roes (employee_id);
