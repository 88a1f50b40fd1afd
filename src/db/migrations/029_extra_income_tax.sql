-- Extra income tax that an employee asks to have taken off each pay.
ALTER TABLE employees ADD COLUMN extra_tax_cents INTEGER NOT NULL DEFAULT 0 CHECK (extra_tax_cents >= 0);
ALTER TABLE pay_stubs ADD COLUMN extra_tax_requested_cents INTEGER NOT NULL DEFAULT 0 CHECK (extra_tax_requested_cents >= 0);
ALTER TABLE pay_stubs ADD COLUMN extra_tax_cents INTEGER NOT NULL DEFAULT 0 CHECK (extra_tax_cents >= 0);
