-- GST/HST returns and payments; filing moves the period's tax into GST/HST Payable.
INSERT INTO accounts (number, name, type, is_system, gifi_code)
  SELECT '2120', 'GST/HST Payable', 'liability', 1, '2680'
  WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE number = '2120');

ALTER TABLE company_info ADD COLUMN gst_hst_frequency TEXT NOT NULL DEFAULT 'annual'
  CHECK (gst_hst_frequency IN ('monthly', 'quarterly', 'annual'));

CREATE TABLE gst_hst_returns (
  id INTEGER PRIMARY KEY,
  period_start TEXT NOT NULL CHECK (period_start IS date(period_start, '+0 days')),
  period_end TEXT NOT NULL CHECK (period_end IS date(period_end, '+0 days')),
  filed_date TEXT NOT NULL CHECK (filed_date IS date(filed_date, '+0 days')),
  sales_cents INTEGER NOT NULL,
  collected_cents INTEGER NOT NULL,
  itc_cents INTEGER NOT NULL,
  instalments_cents INTEGER NOT NULL DEFAULT 0,
  journal_entry_id INTEGER REFERENCES journal_entries (id),
  voided_at TEXT,
  reversal_entry_id INTEGER REFERENCES journal_entries (id)
);
-- One standing return per period; a voided one frees its period.
CREATE UNIQUE INDEX gst_hst_returns_period ON gst_hst_returns (period_start) WHERE voided_at IS NULL;

CREATE TABLE gst_hst_payments (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL CHECK (date IS date(date, '+0 days')),
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  amount_cents INTEGER NOT NULL CHECK (amount_cents <> 0),
  return_id INTEGER REFERENCES gst_hst_returns (id),
  reference TEXT NOT NULL DEFAULT '',
  journal_entry_id INTEGER NOT NULL REFERENCES journal_entries (id),
  voided_at TEXT,
  reversal_entry_id INTEGER REFERENCES journal_entries (id)
);
