-- Contact and registration details of the company.
ALTER TABLE company_info ADD COLUMN legal_name TEXT;
ALTER TABLE company_info ADD COLUMN gst_hst_number TEXT;
ALTER TABLE company_info ADD COLUMN payroll_number TEXT;
ALTER TABLE company_info ADD COLUMN provincial_registry_id TEXT;
ALTER TABLE company_info ADD COLUMN address_line1 TEXT;
ALTER TABLE company_info ADD COLUMN address_line2 TEXT;
ALTER TABLE company_info ADD COLUMN city TEXT;
ALTER TABLE company_info ADD COLUMN province TEXT;
ALTER TABLE company_info ADD COLUMN postal_code TEXT;
ALTER TABLE company_info ADD COLUMN phone TEXT;
ALTER TABLE company_info ADD COLUMN email TEXT;
ALTER TABLE company_info ADD COLUMN website TEXT;
