-- The history of backups made of this file.
CREATE TABLE backups (
  id INTEGER PRIMARY KEY,
  made_at TEXT NOT NULL DEFAULT (datetime('now')),
  file_name TEXT NOT NULL,
  folder TEXT NOT NULL,
  size_bytes INTEGER NOT NULL
);
