-- Journal entries that fall due on a schedule, posted or skipped by the user.
CREATE TABLE recurring_entries (
  id INTEGER PRIMARY KEY,
  memo TEXT NOT NULL DEFAULT '',
  frequency TEXT NOT NULL CHECK (frequency IN ('weekly', 'biweekly', 'monthly', 'quarterly', 'yearly')),
  start_date TEXT NOT NULL CHECK (start_date IS date(start_date, '+0 days')),
  done INTEGER NOT NULL DEFAULT 0 CHECK (done >= 0),
  next_date TEXT NOT NULL CHECK (next_date IS date(next_date, '+0 days')),
  end_date TEXT CHECK (end_date IS NULL OR end_date IS date(end_date, '+0 days')),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE recurring_lines (
  id INTEGER PRIMARY KEY,
  recurring_id INTEGER NOT NULL REFERENCES recurring_entries (id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  description TEXT NOT NULL DEFAULT '',
  debit_cents INTEGER NOT NULL DEFAULT 0 CHECK (debit_cents >= 0),
  credit_cents INTEGER NOT NULL DEFAULT 0 CHECK (credit_cents >= 0),
  CHECK ((debit_cents = 0) <> (credit_cents = 0))
);
CREATE INDEX recurring_lines_entry ON recurring_lines (recurring_id);
