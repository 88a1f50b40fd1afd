-- Bank and credit-card reconciliation; ticked journal lines carry the reconciliation's id.
CREATE TABLE reconciliations (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts (id),
  statement_date TEXT NOT NULL CHECK (statement_date IS date(statement_date, '+0 days')),
  statement_balance_cents INTEGER NOT NULL,
  opening_balance_cents INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'finished')),
  finished_at TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
-- At most one reconciliation in progress per account.
CREATE UNIQUE INDEX reconciliations_one_draft ON reconciliations (account_id) WHERE status = 'draft';

ALTER TABLE journal_lines ADD COLUMN reconciliation_id INTEGER REFERENCES reconciliations (id);
CREATE INDEX journal_lines_reconciliation ON journal_lines (reconciliation_id);
