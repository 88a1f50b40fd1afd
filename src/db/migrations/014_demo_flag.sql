-- Marks the demo company's file.
ALTER TABLE company_info ADD COLUMN is_demo INTEGER NOT NULL DEFAULT 0 CHECK (is_demo IN (0, 1));
