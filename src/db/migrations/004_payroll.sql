-- Payroll: employees, pay runs with their stubs and earnings lines, monthly remittances.
CREATE TABLE employees (
  id INTEGER PRIMARY KEY,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  sin TEXT,
  birth_date TEXT CHECK (birth_date IS NULL OR birth_date IS date(birth_date, '+0 days')),
  hire_date TEXT NOT NULL CHECK (hire_date IS date(hire_date, '+0 days')),
  termination_date TEXT CHECK (termination_date IS NULL OR termination_date IS date(termination_date, '+0 days')),
  address_line1 TEXT,
  address_line2 TEXT,
  city TEXT,
  postal_code TEXT,
  email TEXT,
  phone TEXT,
  province TEXT NOT NULL DEFAULT 'NS',
  pay_frequency TEXT NOT NULL CHECK (pay_frequency IN ('weekly', 'biweekly', 'semimonthly', 'monthly')),
  pay_type TEXT NOT NULL CHECK (pay_type IN ('hourly', 'salary')),
  pay_rate_cents INTEGER NOT NULL CHECK (pay_rate_cents >= 0),
  default_hours INTEGER NOT NULL DEFAULT 0 CHECK (default_hours >= 0),
  federal_claim_cents INTEGER CHECK (federal_claim_cents IS NULL OR federal_claim_cents >= 0),
  provincial_claim_cents INTEGER CHECK (provincial_claim_cents IS NULL OR provincial_claim_cents >= 0),
  vacation_rate_bp INTEGER CHECK (vacation_rate_bp IS NULL OR vacation_rate_bp BETWEEN 0 AND 10000),
  vacation_pay_mode TEXT NOT NULL DEFAULT 'each_pay' CHECK (vacation_pay_mode IN ('each_pay', 'accrue', 'time_off')),
  cpp_exempt INTEGER NOT NULL DEFAULT 0 CHECK (cpp_exempt IN (0, 1)),
  ei_exempt INTEGER NOT NULL DEFAULT 0 CHECK (ei_exempt IN (0, 1)),
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE pay_runs (
  id INTEGER PRIMARY KEY,
  pay_frequency TEXT NOT NULL CHECK (pay_frequency IN ('weekly', 'biweekly', 'semimonthly', 'monthly')),
  period_start TEXT NOT NULL CHECK (period_start IS date(period_start, '+0 days')),
  period_end TEXT NOT NULL CHECK (period_end IS date(period_end, '+0 days')),
  pay_date TEXT NOT NULL CHECK (pay_date IS date(pay_date, '+0 days')),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'posted')),
  journal_entry_id INTEGER REFERENCES journal_entries (id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (period_start <= period_end)
);
CREATE INDEX pay_runs_pay_date ON pay_runs (pay_date);

CREATE TABLE pay_stubs (
  id INTEGER PRIMARY KEY,
  pay_run_id INTEGER NOT NULL REFERENCES pay_runs (id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES employees (id),
  gross_cents INTEGER NOT NULL DEFAULT 0,
  vacation_pay_cents INTEGER NOT NULL DEFAULT 0,
  vacation_accrued_cents INTEGER NOT NULL DEFAULT 0,
  vacation_payout_cents INTEGER NOT NULL DEFAULT 0,
  cpp_cents INTEGER NOT NULL DEFAULT 0,
  cpp2_cents INTEGER NOT NULL DEFAULT 0,
  ei_cents INTEGER NOT NULL DEFAULT 0,
  federal_tax_cents INTEGER NOT NULL DEFAULT 0,
  provincial_tax_cents INTEGER NOT NULL DEFAULT 0,
  net_cents INTEGER NOT NULL DEFAULT 0,
  employer_cpp_cents INTEGER NOT NULL DEFAULT 0,
  employer_cpp2_cents INTEGER NOT NULL DEFAULT 0,
  employer_ei_cents INTEGER NOT NULL DEFAULT 0,
  UNIQUE (pay_run_id, employee_id)
);
CREATE INDEX pay_stubs_employee ON pay_stubs (employee_id);

CREATE TABLE pay_stub_lines (
  id INTEGER PRIMARY KEY,
  pay_stub_id INTEGER NOT NULL REFERENCES pay_stubs (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('regular', 'salary', 'overtime', 'holiday', 'bonus', 'other', 'vacation', 'vacation_payout')),
  description TEXT NOT NULL DEFAULT '',
  hours INTEGER CHECK (hours IS NULL OR hours >= 0),
  rate_cents INTEGER CHECK (rate_cents IS NULL OR rate_cents >= 0),
  amount_cents INTEGER NOT NULL CHECK (amount_cents >= 0)
);
CREATE INDEX pay_stub_lines_stub ON pay_stub_lines (pay_stub_id);

CREATE TABLE payroll_remittances (
  month TEXT NOT NULL PRIMARY KEY CHECK (month GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]'),
  paid_date TEXT NOT NULL CHECK (paid_date IS date(paid_date, '+0 days')),
  amount_cents INTEGER NOT NULL,
  journal_entry_id INTEGER NOT NULL REFERENCES journal_entries (id)
);
