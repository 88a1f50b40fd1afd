-- Whether the first-run setup questions have been answered; files made before count as set up.
ALTER TABLE company_info ADD COLUMN setup_done INTEGER NOT NULL DEFAULT 1 CHECK (setup_done IN (0, 1));
