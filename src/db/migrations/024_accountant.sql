-- Working with an accountant: which books these are, the details of an accountant's copy,
-- the entries a copy has sent back and the entries the client has brought in.
ALTER TABLE company_info ADD COLUMN books_id TEXT;
ALTER TABLE company_info ADD COLUMN copy_id TEXT;
ALTER TABLE company_info ADD COLUMN copy_made_at TEXT;
ALTER TABLE company_info ADD COLUMN copy_base_entry_id INTEGER;
ALTER TABLE company_info ADD COLUMN copy_base_account_id INTEGER;

CREATE TABLE accountant_sent (
  journal_entry_id INTEGER PRIMARY KEY REFERENCES journal_entries (id),
  sent_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE accountant_imports (
  uid TEXT NOT NULL PRIMARY KEY,
  journal_entry_id INTEGER NOT NULL REFERENCES journal_entries (id),
  from_name TEXT NOT NULL,
  imported_at TEXT NOT NULL DEFAULT (datetime('now'))
);
