-- The lock date: the books are closed through this date, inclusive.
ALTER TABLE company_info ADD COLUMN locked_through TEXT
  CHECK (locked_through IS NULL OR locked_through IS date(locked_through, '+0 days'));
