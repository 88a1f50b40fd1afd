-- Which Wave transaction each imported entry came from, so a later import brings only new ones.
CREATE TABLE wave_imports (
  transaction_id TEXT NOT NULL PRIMARY KEY,
  journal_entry_id INTEGER NOT NULL REFERENCES journal_entries (id),
  imported_at TEXT NOT NULL DEFAULT (datetime('now'))
);
