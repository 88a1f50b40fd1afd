-- Pay, deductions and owed vacation pay from before payroll was run in the program.
CREATE TABLE payroll_openings (
  employee_id INTEGER NOT NULL REFERENCES employees (id),
  year INTEGER NOT NULL CHECK (year BETWEEN 2000 AND 2100),
  through_date TEXT NOT NULL CHECK (through_date IS date(through_date, '+0 days')),
  gross_cents INTEGER NOT NULL DEFAULT 0 CHECK (gross_cents >= 0),
  cpp_cents INTEGER NOT NULL DEFAULT 0 CHECK (cpp_cents >= 0),
  cpp2_cents INTEGER NOT NULL DEFAULT 0 CHECK (cpp2_cents >= 0),
  ei_cents INTEGER NOT NULL DEFAULT 0 CHECK (ei_cents >= 0),
  federal_tax_cents INTEGER NOT NULL DEFAULT 0 CHECK (federal_tax_cents >= 0),
  provincial_tax_cents INTEGER NOT NULL DEFAULT 0 CHECK (provincial_tax_cents >= 0),
  PRIMARY KEY (employee_id, year)
);

CREATE TABLE payroll_opening_vacation (
  employee_id INTEGER PRIMARY KEY REFERENCES employees (id),
  owed_cents INTEGER NOT NULL CHECK (owed_cents >= 0)
);
