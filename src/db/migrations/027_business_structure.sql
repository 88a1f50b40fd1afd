-- How the business is owned, and the T2125 line of an account where it differs from its GIFI code.
ALTER TABLE company_info ADD COLUMN business_structure TEXT
  CHECK (business_structure IS NULL OR business_structure IN ('corporation', 'sole_proprietorship', 'partnership'));
ALTER TABLE accounts ADD COLUMN t2125_line TEXT
  CHECK (t2125_line IS NULL OR (length(t2125_line) = 4 AND t2125_line GLOB '[0-9][0-9][0-9][0-9]'));
