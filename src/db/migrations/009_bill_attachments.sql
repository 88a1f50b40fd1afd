-- The supplier's invoice file kept with its bill, so that it is backed up with the books.
CREATE TABLE bill_attachments (
  id INTEGER PRIMARY KEY,
  bill_id INTEGER NOT NULL REFERENCES bills (id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  media_type TEXT NOT NULL,
  data BLOB NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX bill_attachments_bill ON bill_attachments (bill_id);
