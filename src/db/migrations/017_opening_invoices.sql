-- Invoices entered as opening balances from the previous program.
ALTER TABLE invoices ADD COLUMN is_opening INTEGER NOT NULL DEFAULT 0 CHECK (is_opening IN (0, 1));
